// A failure while drawing the workspace stays in the workspace: the library stays usable.
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { installMemoryFs, type MemoryFs } from "../data/testing/memoryFs";
import type { ReviewState } from "../review/reviewController";
import { dialogCodeTimeoutMs, preloadDialogCode } from "./dialogCodeTesting";

// The workspace's contents fail to draw while a game named "Broken" is open.
vi.mock("../playlists/PlaylistsRoot", () => ({
  default: ({ reviewState }: { reviewState: ReviewState | null }) => {
    const folder = reviewState?.loadedGame?.gameFolder ?? "";
    if (folder.endsWith("Broken")) throw new Error("the workspace cannot draw this game");
    return <p>Workspace of {folder || "no game"}</p>;
  },
}));

const { App } = await import("./App");
const { workspaceFailureText } = await import("./WorkspaceErrorBoundary");

beforeAll(preloadDialogCode, dialogCodeTimeoutMs);

const root = "/media/coach/Film";
const films = () => screen.getByRole("navigation", { name: "Library film folders" });
const slow = { timeout: 10_000 };

let fs: MemoryFs;
beforeEach(() => {
  localStorage.clear();
  localStorage.setItem("velicZizi.tutorial.firstRunHandled", "true");
  localStorage.setItem(
    "morvane.settings",
    JSON.stringify({ version: 4, libraryRoots: [root], collapsedLibraryRoots: [], sidebarCollapsed: false, recentGames: [], lastOpenedGamePath: "" }),
  );
  vi.spyOn(console, "warn").mockImplementation(() => {});
  fs = installMemoryFs({
    fallback: (cmd) => {
      if (cmd === "get_video_export_status") return { status: "not_configured", message: "Configure FFmpeg.", ffmpegPath: null };
      if (cmd === "set_native_caption_theme") return null;
      throw `Command ${cmd} not found`;
    },
  });
  for (const game of ["1 Broken", "2 North"]) fs.putFile(`${root}/2024-25/${game}/Wide - Clip 001.mp4`, "");
});
afterEach(() => {
  fs.uninstall();
  vi.restoreAllMocks();
});

async function openFromSidebar(name: RegExp) {
  await waitFor(() => expect(within(films()).getByRole("button", { name })).toBeEnabled(), slow);
  await userEvent.click(within(films()).getByRole("button", { name }));
}

describe("a workspace that fails to draw", () => {
  it("shows a sentence beside a working library, and opening another game draws the workspace again", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    render(<App />);
    expect(await screen.findByText("Workspace of no game", undefined, slow)).toBeInTheDocument();

    await openFromSidebar(/^1 Broken/);
    expect(await screen.findByText(workspaceFailureText, undefined, slow)).toHaveAttribute("role", "alert");
    expect(workspaceFailureText).toBe("Something went wrong while showing this view. Choose a game in the library to continue.");
    expect(logged).toHaveBeenCalledWith("The workspace failed to draw.", expect.any(Error), expect.anything());
    // The rest of the window is still there.
    expect(screen.getByRole("heading", { level: 1, name: "1 Broken" })).toBeInTheDocument();

    await openFromSidebar(/^2 North/);
    expect(await screen.findByText(`Workspace of ${root}/2024-25/2 North`, undefined, slow)).toBeInTheDocument();
    expect(screen.queryByText(workspaceFailureText)).toBeNull();
  }, 45_000);
});
