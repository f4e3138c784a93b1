import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { createUpdateController, type UpdateController, type UpdateHandle, type UpdateState } from "./updateController";
import { UpdateNotice } from "./UpdateNotice";
import { UpdatesSection } from "./UpdatesSection";

/** A controller that always shows one state and records what the view asks of it. */
function stubController(state: Partial<UpdateState>) {
  const snapshot: UpdateState = { phase: "idle", currentVersion: "1.0.1", downloaded: 0, ...state };
  return {
    getSnapshot: () => snapshot,
    subscribe: () => () => {},
    check: vi.fn(async () => {}),
    download: vi.fn(async () => {}),
    install: vi.fn(async () => {}),
    dismissNotice: vi.fn(),
    startAutomaticChecks: vi.fn(() => () => {}),
  } satisfies UpdateController;
}

function handle(version: string, download: UpdateHandle["download"] = async () => {}): UpdateHandle {
  return { version, download, install: async () => {}, close: async () => {} };
}

describe("the update notice", () => {
  it.each<[string, boolean, Partial<UpdateState>]>([
    ["hidden behind a dialog", true, { phase: "available", noticeVersion: "2.0.0" }],
    ["with no version to announce", false, { phase: "available", availableVersion: "2.0.0" }],
  ])("draws nothing %s", (_name, hidden, state) => {
    const { container } = render(<UpdateNotice hidden={hidden} onUpdateNow={() => {}} controller={stubController(state)} />);
    expect(container).toBeEmptyDOMElement();
  });

  it("announces the version; Update Now starts the download and opens Help, and the notice is gone", async () => {
    const controller = createUpdateController({ getVersion: async () => "1.0.1", check: async () => handle("2.0.0", () => new Promise(() => {})) });
    await controller.check("background");
    const onUpdateNow = vi.fn();
    render(<UpdateNotice hidden={false} onUpdateNow={onUpdateNow} controller={controller} />);
    const notice = screen.getByRole("region", { name: "Update available" });
    expect(notice).toHaveTextContent("Update available — Velic Zizi 2.0.0 is ready.");
    expect(notice).toHaveTextContent("You'll confirm installation in Settings before the app closes and restarts.");

    await userEvent.click(screen.getByRole("button", { name: "Update Now" }));
    expect(onUpdateNow).toHaveBeenCalledTimes(1);
    expect(controller.getSnapshot().phase).toBe("downloading");
    expect(screen.queryByRole("region", { name: "Update available" })).toBeNull();
  });

  it.each<[string, Partial<UpdateState>, boolean]>([
    ["while a background check runs", { phase: "available", checkSource: "background" }, true],
    ["while a download runs", { phase: "downloading" }, true],
    ["with the update available", { phase: "available" }, false],
  ])("disables Update Now %s: %s", async (_name, state, disabled) => {
    const controller = stubController({ ...state, noticeVersion: "2.0.0" });
    render(<UpdateNotice hidden={false} onUpdateNow={() => {}} controller={controller} />);
    expect(screen.getByRole("button", { name: "Update Now" }).hasAttribute("disabled")).toBe(disabled);
    await userEvent.click(screen.getByRole("button", { name: "Later" }));
    expect(controller.dismissNotice).toHaveBeenCalledTimes(1);
  });
});

describe("the Updates section", () => {
  it.each<[Partial<UpdateState>, string, string[]]>([
    [{ phase: "idle" }, "Check for a newer version when you're ready. Updates never install automatically.", ["Check for Updates"]],
    [{ phase: "checking", checkSource: "manual" }, "Checking for updates…", ["Checking…"]],
    [{ phase: "current" }, "You're running the latest version of Velic Zizi.", ["Check for Updates"]],
    [{ phase: "available", availableVersion: "2.0.0" }, "Velic Zizi 2.0.0 is available.", ["Check for Updates", "Download Update"]],
    [{ phase: "downloading" }, "Downloading the update… You can close Settings and return later.", ["Check for Updates"]],
    [{ phase: "verifying" }, "Verifying the downloaded update…", ["Check for Updates"]],
    [
      { phase: "ready", availableVersion: "2.0.0" },
      "Version 2.0.0 is verified and ready. Save your work before installing. Velic Zizi will close and reopen.",
      ["Check for Updates", "Install Update & Restart"],
    ],
    [{ phase: "installing" }, "Starting the update installer… Velic Zizi will close and reopen after installation.", ["Check for Updates"]],
    [{ phase: "installed" }, "Restart Velic Zizi to finish updating, then confirm the version shown here.", ["Check for Updates"]],
    [{ phase: "error", message: "The update download failed." }, "The update download failed.", ["Check for Updates"]],
    [{ phase: "error" }, "Unable to update. Please try again later.", ["Check for Updates"]],
  ])("in %o says its sentence and offers its buttons", (state, sentence, buttons) => {
    render(<UpdatesSection controller={stubController(state)} />);
    expect(screen.getByRole("status")).toHaveTextContent(sentence);
    expect(screen.getAllByRole("button").map((button) => button.textContent)).toEqual(buttons);
    const checkButton = screen.getAllByRole("button")[0];
    const busy = ["checking", "downloading", "verifying", "installing", "installed"].includes(state.phase ?? "idle");
    expect(checkButton.hasAttribute("disabled")).toBe(busy);
  });

  it("shows the current version in its marked element", () => {
    render(<UpdatesSection controller={stubController({ currentVersion: "1.2.3" })} />);
    expect(screen.getByText("1.2.3")).toHaveAttribute("data-app-version");
    expect(screen.getByRole("heading", { name: "Velic Zizi Updates" }).closest("section")).toHaveTextContent("Current version: 1.2.3");
  });

  it.each<[Partial<UpdateState>, number | null, string]>([
    [{ downloaded: 250, total: 1000 }, 25, "25%"],
    [{ downloaded: 999, total: 1000 }, 99, "99%"],
    [{ downloaded: 1500, total: 1000 }, 100, "100%"],
    [{ downloaded: 1500 }, null, "Downloading…"],
  ])("shows the download's progress for %o", (state, value, text) => {
    render(<UpdatesSection controller={stubController({ phase: "downloading", ...state })} />);
    const bar = screen.getByRole("progressbar", { name: "Update download" });
    expect(bar.getAttribute("value")).toBe(value === null ? null : String(value));
    expect(bar.parentElement).toHaveTextContent(text);
  });

  it("keeps Install Update & Restart from an unsaved Settings dialog, saying why", async () => {
    const controller = stubController({ phase: "ready", availableVersion: "2.0.0" });
    const { rerender } = render(<UpdatesSection installBlocked controller={controller} />);
    expect(screen.getByRole("button", { name: "Install Update & Restart" })).toBeDisabled();
    expect(screen.getByText("Save or cancel your Settings changes before installing the update.")).toBeInTheDocument();

    rerender(<UpdatesSection controller={controller} />);
    expect(screen.queryByText("Save or cancel your Settings changes before installing the update.")).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Install Update & Restart" }));
    expect(controller.install).toHaveBeenCalledTimes(1);
  });

  it("follows the controller: a manual check, then a download with progress", async () => {
    let sendProgress!: () => void;
    let finish!: () => void;
    const controller = createUpdateController({
      getVersion: async () => "1.0.1",
      check: async () =>
        handle("2.0.0", (onEvent) => {
          onEvent({ event: "Started", data: { contentLength: 200 } });
          sendProgress = () => onEvent({ event: "Progress", data: { chunkLength: 50 } });
          return new Promise((resolve) => (finish = resolve));
        }),
    });
    render(<UpdatesSection controller={controller} />);
    await userEvent.click(screen.getByRole("button", { name: "Check for Updates" }));
    expect(await screen.findByText("Velic Zizi 2.0.0 is available.")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Download Update" }));
    act(() => sendProgress());
    expect(screen.getByRole("progressbar", { name: "Update download" })).toHaveAttribute("value", "25");
    await act(async () => finish());
    expect(screen.getByRole("status")).toHaveTextContent("Version 2.0.0 is verified and ready.");
  });
});
