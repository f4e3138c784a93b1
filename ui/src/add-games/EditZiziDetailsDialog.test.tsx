import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import type { SnapshotReason } from "../records/snapshotReason";
import { createGameDataStore, type GameDataStore } from "../data/gameDataStore";
import { installMemoryFs, type MemoryFs } from "../data/testing/memoryFs";
import { createGameOverlay, type GameOverlay } from "../records/gameData";
import { createOverlaySaveQueue, type OverlaySaveQueue } from "../review/overlaySaveQueue";
import { EditZiziDetailsDialog } from "./EditZiziDetailsDialog";
import { createZiziDetailsFlow, type ZiziDetailsFlow } from "./ziziDetailsFlow";
import { useZiziDetails } from "./useZiziDetails";

const film = { name: "2024-09-06 at Central", path: "/film/Football 2024/2024-09-06 at Central", parentSegments: ["Football 2024"] };

let fs: MemoryFs;
let gameData: GameDataStore;
let queue: OverlaySaveQueue;
let status: string;
let saved: GameOverlay[];
let snapshot: Mock<(reason: SnapshotReason) => Promise<boolean>>;

function Host({ flow }: { flow: ZiziDetailsFlow }) {
  const state = useZiziDetails(flow);
  const [summary] = useState(() => ({}));
  return state.film ? (
    <EditZiziDetailsDialog
      game={state.film}
      metadataSummary={summary}
      isSaving={state.isSaving}
      message={state.message}
      onCancel={flow.closeZiziDetails}
      onSave={(form) => void flow.saveZiziDetails(form)}
    />
  ) : null;
}

function renderEditor() {
  const flow = createZiziDetailsFlow({
    takeAutomaticSnapshot: snapshot,
    loadGameOverlay: gameData.loadGameOverlay,
    saveGameOverlay: gameData.saveGameOverlay,
    queue,
    onGameSaved: (overlay) => saved.push(overlay),
    setStatus: (text) => {
      status = text;
    },
  });
  render(<Host flow={flow} />);
  act(() => flow.openZiziDetails(film));
  return { flow, user: userEvent.setup() };
}

beforeEach(() => {
  fs = installMemoryFs({ appDataDir: "/data/velic" });
  gameData = createGameDataStore(fs.fileSystem);
  queue = createOverlaySaveQueue(gameData.saveGameOverlay);
  status = "";
  saved = [];
  snapshot = vi.fn(async () => true);
});
afterEach(() => {
  fs.uninstall();
  vi.restoreAllMocks();
});

describe("Edit Zizi Details", () => {
  it("opens with what the folder names say and saves the details, sport and navigation mode", async () => {
    const { user } = renderEditor();
    expect(screen.getByRole("dialog", { name: "Edit Zizi Details" })).toBeInTheDocument();
    expect(screen.getByLabelText("Game/Event Title")).toHaveValue("@ Central");
    expect(screen.getByLabelText("Season")).toHaveValue("2024");
    expect(screen.getByLabelText("Source")).toHaveValue("Linked from current location");
    await user.selectOptions(screen.getByLabelText("Season"), "2023");
    await user.clear(screen.getByLabelText("Opponent/Event"));
    await user.type(screen.getByLabelText("Opponent/Event"), "Lincoln");
    await user.selectOptions(screen.getByLabelText("Navigation Mode"), "Time");
    await user.click(screen.getByRole("button", { name: "Save Details" }));
    await vi.waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    const written = await gameData.loadGameOverlay(film.path);
    expect(written.gameMetadata).toMatchObject({ seasonLabel: "2023", opponent: "Lincoln", sportProfileId: "football", parentEventTitle: "@ Central" });
    expect(written.settings).toEqual({ sportProfileId: "football", playbackNavigationMode: "time" });
    expect(saved).toHaveLength(1);
    expect(snapshot).toHaveBeenCalledWith("beforeMetadataChange");
    expect(status).toBe("Zizi details saved. Source files were not changed.");
  });

  it("saves all the same when the snapshot fails and says so", async () => {
    snapshot.mockResolvedValue(false);
    const { user } = renderEditor();
    await user.click(screen.getByRole("button", { name: "Save Details" }));
    await vi.waitFor(() =>
      expect(status).toBe("Zizi details saved. Automatic recovery snapshot could not be created; source files were not changed."),
    );
  });

  it("keeps the typed values and the dialog after a failed write, and blocks Cancel while saving", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    let release: () => void = () => undefined;
    snapshot.mockImplementation(() => new Promise<boolean>((resolve) => (release = () => resolve(true))));
    const stop = fs.addFault((command) => (command === "write_text_file" ? "Read-only file system (os error 30)" : undefined));
    const { user } = renderEditor();
    await user.type(screen.getByLabelText("Location"), "Field 2");
    await user.click(screen.getByRole("button", { name: "Save Details" }));
    expect(screen.getByRole("button", { name: "Saving..." })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Cancel" })).toBeDisabled();
    await user.keyboard("{Escape}");
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    await act(async () => release());
    await vi.waitFor(() =>
      expect(screen.getByRole("alert")).toHaveTextContent("Velic Zizi could not save these film details. Source files were not changed."),
    );
    expect(screen.getByLabelText("Location")).toHaveValue("Field 2");
    expect(warn).toHaveBeenCalledWith("Zizi details save error", { gameFolder: film.path, message: "Read-only file system (os error 30)" });
    expect(saved).toEqual([]);
    stop();
    await user.click(screen.getByRole("button", { name: "Cancel" }));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("writes behind an older queued write of the same file instead of erasing it", async () => {
    const older = { ...createGameOverlay(film.path), settings: { hiddenClipIds: ["clip-3"] } };
    let releaseOlder: () => void = () => undefined;
    const slowQueue = createOverlaySaveQueue(async (overlay) => {
      if (overlay === older) await new Promise<void>((resolve) => (releaseOlder = resolve));
      return gameData.saveGameOverlay(overlay);
    });
    queue = slowQueue;
    const { user } = renderEditor();
    const olderWrite = queue.enqueueOverlaySave(older);
    await user.click(screen.getByRole("button", { name: "Save Details" }));
    releaseOlder();
    await olderWrite;
    await vi.waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    const written = await gameData.loadGameOverlay(film.path);
    expect(written.settings.hiddenClipIds).toEqual(["clip-3"]);
    expect(written.gameMetadata?.opponent).toBe("Central");
  });
});
