import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { ExportZiziDialog } from "./ExportZiziDialog";
import type { ExportServices, ProgressHandler } from "./exportServices";
import type { VideoExportStatus } from "../ffmpeg-setup/videoExportStatus";
import { filmSource, row } from "./testRecords";
import type { ExportPlaylistOption, HighlightExportResult } from "./types";

const available: VideoExportStatus = { status: "available", message: "FFmpeg is ready for rendered video export.", ffmpegPath: "/usr/bin/ffmpeg" };

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((ok, no) => {
    resolve = ok;
    reject = no;
  });
  return { promise, resolve, reject };
}

function fakeServices(changes: Partial<ExportServices> = {}) {
  const services = {
    status: vi.fn(async () => available),
    chooseFolder: vi.fn(async () => "/exports"),
    chooseVideo: vi.fn(async () => "/Video/final"),
    package: vi.fn(async () => ({ outputPath: "/exports/Game 1" })),
    resolve: vi.fn(),
    render: vi.fn(),
    cancelPackage: vi.fn(async () => null),
    cancelVideo: vi.fn(async () => null),
    reveal: vi.fn(async () => null),
    ...changes,
  };
  return services as typeof services & ExportServices;
}

function renderDialog(props: Partial<Parameters<typeof ExportZiziDialog>[0]> = {}) {
  const onClose = vi.fn();
  const services = props.services ?? fakeServices();
  render(
    <ExportZiziDialog
      source={filmSource([row("clip-1"), row("clip-2")])}
      services={services}
      ffmpegReady
      onClose={onClose}
      onSettings={vi.fn()}
      {...props}
    />,
  );
  return { onClose, services };
}

const exportButton = () => screen.getByRole("button", { name: /^Export(ing…)?$/ });

describe("ExportZiziDialog", () => {
  it("renders a single video, shows progress, and cancels at once and with every later message", async () => {
    const user = userEvent.setup();
    const answer = deferred<HighlightExportResult>();
    let progress: ProgressHandler = () => undefined;
    const services = fakeServices({
      render: vi.fn((_job, _path, _id, onProgress: ProgressHandler) => {
        progress = onProgress;
        return answer.promise;
      }),
    });
    renderDialog({ services, initialFormat: "video" });

    await user.click(screen.getByRole("button", { name: "Choose Destination" }));
    expect(services.chooseVideo).toHaveBeenCalledWith("Game 1");
    expect(screen.getByText("/Video/final.mp4")).toBeInTheDocument();

    await waitFor(() => expect(exportButton()).toBeEnabled());
    await user.click(exportButton());
    await waitFor(() => expect(services.render).toHaveBeenCalled());
    const [job, outputPath, jobId] = vi.mocked(services.render).mock.calls[0];
    expect(job).toMatchObject({ playlistId: "current-film", name: "Game 1", quality: "standard" });
    expect(job.entries.map((entry: { index: number }) => entry.index)).toEqual([0, 1]);
    expect(outputPath).toBe("/Video/final.mp4");
    expect(jobId).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(screen.getByText("Keep Velic Zizi open until the export finishes.")).toBeInTheDocument();

    act(() => progress({ phase: "rendering", completed: 1, total: 2 }));
    expect(screen.getByText("Rendering clips · 1 / 2")).toBeInTheDocument();
    expect(services.cancelVideo).not.toHaveBeenCalled();

    await user.click(screen.getByRole("button", { name: "Cancel Export" }));
    expect(services.cancelVideo).toHaveBeenCalledTimes(1);
    expect(services.cancelVideo).toHaveBeenLastCalledWith(jobId);
    act(() => progress({ phase: "combining", completed: 2, total: 2 }));
    expect(services.cancelVideo).toHaveBeenCalledTimes(2);

    await act(async () => answer.reject("Export cancelled. No completed video was published."));
    expect(await screen.findByRole("alert")).toHaveTextContent("Export cancelled. No completed video was published.");
    expect(screen.queryByText(/Combining video/)).not.toBeInTheDocument();
    expect(exportButton()).toHaveTextContent("Export");
  });

  it("shows the saved file and opens its folder, with its own sentence when that fails", async () => {
    const user = userEvent.setup();
    const services = fakeServices({
      render: vi.fn(async () => ({ outputPath: "/Video/final.mp4", clipCount: 2, durationSeconds: 12.5 })),
      reveal: vi.fn(async () => {
        throw "Exported MP4 is no longer available.";
      }),
    });
    renderDialog({ services, initialFormat: "video" });
    await user.click(screen.getByRole("button", { name: "Choose Destination" }));
    await waitFor(() => expect(exportButton()).toBeEnabled());
    await user.click(screen.getByRole("radio", { name: /^High Quality/ }));
    await user.click(exportButton());
    expect(await screen.findByText("/Video/final.mp4", { selector: "strong" })).toBeInTheDocument();
    expect(vi.mocked(services.render).mock.calls[0][0].quality).toBe("high");
    await user.click(screen.getByRole("button", { name: "Open Folder" }));
    expect(services.reveal).toHaveBeenCalledWith("/Video/final.mp4");
    expect(await screen.findByRole("alert")).toHaveTextContent("Could not open the folder. The saved location is shown above.");
  });

  it("stops before the call when cancelled during the status re-check, sending nothing", async () => {
    const user = userEvent.setup();
    const recheck = deferred<VideoExportStatus>();
    let calls = 0;
    const services = fakeServices({
      status: vi.fn(() => (++calls === 1 ? Promise.resolve(available) : recheck.promise)),
      render: vi.fn(),
    });
    renderDialog({ services, initialFormat: "video" });
    await user.click(screen.getByRole("button", { name: "Choose Destination" }));
    await waitFor(() => expect(exportButton()).toBeEnabled());
    await user.click(exportButton());
    await user.click(screen.getByRole("button", { name: "Cancel Export" }));
    await act(async () => recheck.resolve(available));
    expect(await screen.findByRole("alert")).toHaveTextContent(/^Export cancelled\.$/);
    expect(services.render).not.toHaveBeenCalled();
    expect(services.cancelVideo).not.toHaveBeenCalled();
  });

  it("refuses to export when the setup is gone by export time", async () => {
    const user = userEvent.setup();
    let calls = 0;
    const services = fakeServices({
      status: vi.fn(async () =>
        ++calls === 1 ? available : { status: "not_configured" as const, message: "Configure FFmpeg.", ffmpegPath: null },
      ),
    });
    renderDialog({ services, initialFormat: "video" });
    await user.click(screen.getByRole("button", { name: "Choose Destination" }));
    await waitFor(() => expect(exportButton()).toBeEnabled());
    await user.click(exportButton());
    expect(await screen.findByRole("alert")).toHaveTextContent("Set up video export in Settings > Export before exporting.");
    expect(screen.getByText("Video-export setup is required for this format.")).toBeInTheDocument();
    expect(exportButton()).toBeDisabled();
  });

  it("shows a builder's sentence as a preparation error and keeps Choose Destination disabled", async () => {
    const source = filmSource([row("clip-1")], {
      sourceVideos: [{ name: "Full Game.mp4", path: "/films/Game 1/Full Game.mp4" }],
    });
    renderDialog({ source, initialFormat: "video" });
    expect(
      screen.getByText("Create clips with Mark In / Mark Out for every source recording before combining this film."),
    ).toHaveAttribute("role", "status");
    expect(screen.getByRole("button", { name: "Choose Destination" })).toBeDisabled();
    expect(exportButton()).toBeDisabled();
  });

  it("switches a saved cross-game playlist to Single Video and builds its job only at export", async () => {
    const user = userEvent.setup();
    const playlists: ExportPlaylistOption[] = [
      { kind: "global", id: "saved-1", name: "Season: best?", playlist: { id: "saved-1", name: "Season: best?", items: [{ gamePath: "/films/Game 2", clipId: "clip-4" }], createdAt: "", updatedAt: "" } },
      { kind: "game", id: "game:pl-1", name: "Red zone", clipIds: ["clip-2"] },
    ];
    const services = fakeServices({
      resolve: vi.fn(async () => {
        throw new Error("Source film /films/Game 2 could not be prepared: This folder is unavailable.");
      }),
      render: vi.fn(),
    });
    renderDialog({ services, playlists });
    await user.click(screen.getByRole("button", { name: "Choose Destination" }));
    expect(screen.getByText("/exports/Game 1")).toBeInTheDocument();

    await user.selectOptions(screen.getByRole("combobox", { name: "Export source" }), "saved-1");
    expect(screen.getByRole("radio", { name: /^Single Video/ })).toBeChecked();
    expect(screen.getByRole("radio", { name: /^Individual Clips/ })).toBeDisabled();
    expect(screen.getByRole("radio", { name: /^Velic Zizi Package/ })).toBeDisabled();
    expect(screen.getByText("No destination selected.")).toBeInTheDocument();
    expect(services.resolve).not.toHaveBeenCalled();

    await user.click(screen.getByRole("button", { name: "Choose Destination" }));
    expect(services.chooseVideo).toHaveBeenLastCalledWith("Season: best?");
    await waitFor(() => expect(exportButton()).toBeEnabled());
    await user.click(exportButton());
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "Source film /films/Game 2 could not be prepared: This folder is unavailable.",
    );
    expect(services.resolve).toHaveBeenCalledWith("saved-1");
    expect(services.render).not.toHaveBeenCalled();
  });

  it("exports Individual Clips of a per-game playlist into a named folder", async () => {
    const user = userEvent.setup();
    const playlists: ExportPlaylistOption[] = [{ kind: "game", id: "game:pl-1", name: "Red zone", clipIds: ["clip-2"] }];
    const services = fakeServices();
    renderDialog({ services, playlists, initialSourceId: "game:pl-1" });
    expect(screen.getByRole("textbox", { name: "New folder name" })).toHaveValue("Red zone");
    await user.click(screen.getByRole("checkbox", { name: "Include breakdown CSV" }));
    expect(screen.getByText("Only the MP4 clips will be saved.")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Choose Destination" }));
    expect(screen.getByText("/exports/Red zone")).toBeInTheDocument();
    await user.clear(screen.getByRole("textbox", { name: "New folder name" }));
    expect(exportButton()).toBeDisabled();
    await user.type(screen.getByRole("textbox", { name: "New folder name" }), " Week 3 ");
    await user.click(exportButton());
    await screen.findByText("/exports/Game 1", { selector: "strong" });
    const [job, destination, folderName] = vi.mocked(services.package).mock.calls[0] as unknown as [Record<string, unknown>, string, string];
    expect(job).toMatchObject({ target: "hudl", includeBreakdown: false, files: [{ sourcePath: "/films/Game 1/Wide - clip-2.mp4" }] });
    expect(typeof job.jobId).toBe("string");
    expect(destination).toBe("/exports");
    expect(folderName).toBe("Week 3");
  });

  it("closes with Escape when idle and keeps keys from the page", () => {
    const pageKeys = vi.fn();
    window.addEventListener("keydown", pageKeys);
    const { onClose } = renderDialog();
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "ArrowRight" });
    expect(pageKeys).not.toHaveBeenCalled();
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
    window.removeEventListener("keydown", pageKeys);
  });

  it("keeps Tab and Shift+Tab inside the dialog's enabled controls", async () => {
    const user = userEvent.setup();
    renderDialog();
    const dialog = screen.getByRole("dialog");
    expect(dialog).toHaveFocus();
    await user.tab();
    expect(screen.getByRole("button", { name: "Close" })).toHaveFocus();
    await user.tab({ shift: true });
    // The Export button is disabled without a destination, so Choose Destination is last.
    expect(screen.getByRole("button", { name: "Choose Destination" })).toHaveFocus();
    await user.tab();
    expect(screen.getByRole("button", { name: "Close" })).toHaveFocus();
  });

  it("offers the data-only CSV exports for the open film", async () => {
    const user = userEvent.setup();
    const onCsv = vi.fn();
    renderDialog({ onCsv, canExportHudlCsv: true });
    await user.click(screen.getByText("Export data only"));
    await user.click(screen.getByRole("button", { name: "Hudl-compatible Football CSV" }));
    expect(onCsv).toHaveBeenCalledWith("hudl-football");
  });
});
