// The page tests' one-game library: a saved library root holding "1 North" (four Wide clips and a
// breakdown) in the in-memory file system, with the media element's calls stubbed and the
// tutorial marked as closed on this computer.
import { afterEach, beforeEach, vi } from "vitest";
import { installMemoryFs, type MemoryFs } from "../data/testing/memoryFs";

export const libraryRoot = "/media/coach/Film";
export const northGame = `${libraryRoot}/2024-25/1 North`;
export const northBreakdown = "PLAY #,PLAY TYPE\n1,Run\n2,Pass\n3,Run\n4,Run\n";

/**
 * Installs the library before each test (then `prepare`, for a file's own additions) and removes
 * it after; answers the file system of the running test.
 */
export function oneGameLibraryHooks(prepare: (fs: MemoryFs) => void = () => {}): () => MemoryFs {
  let fs: MemoryFs | undefined;
  beforeEach(() => {
    localStorage.clear();
    // This computer has closed the tutorial before, so it does not open over the review.
    localStorage.setItem("velicZizi.tutorial.firstRunHandled", "true");
    localStorage.setItem(
      "morvane.settings",
      JSON.stringify({ version: 4, libraryRoots: [libraryRoot], collapsedLibraryRoots: [], sidebarCollapsed: false, recentGames: [], lastOpenedGamePath: "" }),
    );
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(HTMLMediaElement.prototype, "play").mockImplementation(() => Promise.resolve());
    vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(() => undefined);
    vi.spyOn(HTMLMediaElement.prototype, "load").mockImplementation(() => undefined);
    fs = installMemoryFs({
      fallback: (cmd) => {
        if (cmd === "get_video_export_status") return { status: "not_configured", message: "Configure FFmpeg.", ffmpegPath: null };
        if (cmd === "set_native_caption_theme") return null;
        throw `Command ${cmd} not found`;
      },
    });
    for (let clip = 1; clip <= 4; clip += 1) fs.putFile(`${northGame}/Wide - Clip 00${clip}.mp4`, "");
    fs.putFile(`${northGame}/plays.csv`, northBreakdown);
    prepare(fs);
  });
  afterEach(() => {
    fs?.uninstall();
    fs = undefined;
    vi.restoreAllMocks();
  });
  return () => {
    if (!fs) throw new Error("The one-game library is installed only while a test runs.");
    return fs;
  };
}
