import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeHost, type FakeHost } from "../shell/fakeHost";
import { FFMPEG_DOWNLOAD_PAGE, FFMPEG_RECOMMENDED_PAGE } from "./ffmpegPages";
import { VideoExportSetupSection, type VideoExportSetupSectionProps } from "./VideoExportSetupSection";

let host: FakeHost | null = null;
afterEach(() => {
  host?.uninstall();
  host = null;
  vi.restoreAllMocks();
});

function renderSection(props: Partial<VideoExportSetupSectionProps> = {}) {
  const handlers = { onChoose: vi.fn(), onCheck: vi.fn() };
  const view = render(<VideoExportSetupSection isReady={false} isChecking={false} isSaving={false} {...handlers} {...props} />);
  return { ...handlers, view, section: screen.getByRole("region", { name: "Video export" }) };
}

describe("VideoExportSetupSection", () => {
  it.each([
    [{ isChecking: true, isReady: true }, "Checking…", "Checking…", "Video Export Setup"],
    [{ isReady: true }, "Ready", "Check Again", "Video Export Setup"],
    [{}, "Setup required", "Check Again", "Set Up Video Export"],
  ])("shows the status %#", (props, status, checkLabel, toggleLabel) => {
    const { section } = renderSection(props);
    expect(within(section).getByRole("definition")).toHaveTextContent(status);
    expect(within(section).getByRole("definition")).toHaveAttribute("aria-live", "polite");
    expect(within(section).getByRole("button", { name: checkLabel })).toBeInTheDocument();
    expect(within(section).getByRole("button", { name: toggleLabel })).toBeInTheDocument();
  });

  it.each([
    ["checking", { isChecking: true }, true],
    ["saving", { isSaving: true }, true],
    ["idle", {}, false],
  ])("while %s, Check Again and Choose FFmpeg are disabled: %s", async (_name, props, disabled) => {
    const user = userEvent.setup();
    const { onCheck, onChoose } = renderSection(props);
    await user.click(screen.getByRole("button", { name: "Set Up Video Export" }));
    const check = screen.getByRole("button", { name: /Check Again|Checking…/ });
    const choose = screen.getByRole("button", { name: "Choose FFmpeg" });
    expect(check).toHaveProperty("disabled", disabled);
    expect(choose).toHaveProperty("disabled", disabled);
    await user.click(check);
    await user.click(choose);
    expect(onCheck).toHaveBeenCalledTimes(disabled ? 0 : 1);
    expect(onChoose).toHaveBeenCalledTimes(disabled ? 0 : 1);
  });

  it("opens and closes the set-up panel with the toggle", async () => {
    const user = userEvent.setup();
    renderSection();
    const toggle = screen.getByRole("button", { name: "Set Up Video Export" });
    expect(toggle).toHaveAttribute("aria-expanded", "false");
    expect(toggle).toHaveAttribute("aria-controls", "video-export-setup");
    expect(screen.queryByRole("button", { name: "Choose FFmpeg" })).toBeNull();

    await user.click(toggle);
    expect(toggle).toHaveAttribute("aria-expanded", "true");
    expect(
      screen.getByText(
        "For Linux, we recommend FFmpeg from your system's packages (for example sudo apt install ffmpeg). Or choose an ffmpeg program with Choose FFmpeg, with ffprobe in the same folder. Velic Zizi checks compatibility before saving your choice.",
      ),
    ).toBeVisible();
    expect(screen.getByRole("region", { name: "Video export" })).not.toHaveTextContent(/Windows|\.exe/);
    expect(screen.getByRole("button", { name: "Recommended Linux Build" })).toHaveAttribute("title", FFMPEG_RECOMMENDED_PAGE);
    expect(screen.getByRole("button", { name: "Get FFmpeg" })).toHaveAttribute("title", FFMPEG_DOWNLOAD_PAGE);
    expect(
      screen.getByText(
        "Your verified choice is saved immediately on this computer. If setup needs attention, see Advanced > Video export details.",
      ),
    ).toBeVisible();

    await user.click(toggle);
    expect(screen.queryByRole("button", { name: "Choose FFmpeg" })).toBeNull();
  });

  it("opens the two pages through the native commands", async () => {
    const user = userEvent.setup();
    host = installFakeHost(() => null);
    renderSection();
    await user.click(screen.getByRole("button", { name: "Set Up Video Export" }));
    await user.click(screen.getByRole("button", { name: "Recommended Linux Build" }));
    await user.click(screen.getByRole("button", { name: "Get FFmpeg" }));
    expect(host.calls.map((call) => call.cmd)).toEqual(["open_ffmpeg_recommended_page", "open_ffmpeg_download_page"]);
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it.each([
    ["Get FFmpeg", `Could not open the page. Try again, or visit ${FFMPEG_DOWNLOAD_PAGE} in your browser.`],
    ["Recommended Linux Build", `Could not open ${FFMPEG_RECOMMENDED_PAGE.split("#")[0]}.`],
  ])("when %s fails, shows the section's own warning", async (button, message) => {
    const user = userEvent.setup();
    vi.spyOn(console, "error").mockImplementation(() => {});
    const failing = () => Promise.reject("The download page could not be opened. Try again.");
    renderSection({ openDownloadPage: failing, openRecommendedPage: failing });
    await user.click(screen.getByRole("button", { name: "Set Up Video Export" }));
    await user.click(screen.getByRole("button", { name: button }));
    const alert = await screen.findByRole("alert");
    expect(alert).toHaveTextContent(message);
    expect(alert).toHaveClass("import-notice", "warning");
    expect(message).not.toContain("#");
  });

  it("disables both page buttons while a page opens and clears the warning when one starts", async () => {
    const user = userEvent.setup();
    vi.spyOn(console, "error").mockImplementation(() => {});
    let finish: () => void = () => {};
    const openDownloadPage = vi.fn(() => Promise.reject("no browser"));
    const openRecommendedPage = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    renderSection({ openDownloadPage, openRecommendedPage });
    await user.click(screen.getByRole("button", { name: "Set Up Video Export" }));
    await user.click(screen.getByRole("button", { name: "Get FFmpeg" }));
    expect(await screen.findByRole("alert")).toBeInTheDocument();

    await user.click(screen.getByRole("button", { name: "Recommended Linux Build" }));
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByRole("button", { name: "Get FFmpeg" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Recommended Linux Build" })).toBeDisabled();
    finish();
    await vi.waitFor(() => expect(screen.getByRole("button", { name: "Get FFmpeg" })).toBeEnabled());
  });

  it("starts closed and without a warning each time it is shown anew", async () => {
    const user = userEvent.setup();
    vi.spyOn(console, "error").mockImplementation(() => {});
    const failing = () => Promise.reject("no browser");
    const { view } = renderSection({ openDownloadPage: failing });
    await user.click(screen.getByRole("button", { name: "Set Up Video Export" }));
    await user.click(screen.getByRole("button", { name: "Get FFmpeg" }));
    await screen.findByRole("alert");
    view.unmount();

    renderSection({ openDownloadPage: failing });
    expect(screen.getByRole("button", { name: "Set Up Video Export" })).toHaveAttribute("aria-expanded", "false");
    expect(screen.queryByRole("alert")).toBeNull();
  });
});
