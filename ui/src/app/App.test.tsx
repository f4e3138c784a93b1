import { render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type {
  GuidedTourServices,
  LibraryServices,
  LibraryState,
  MetadataSnapshotResult,
  WorkspaceSettings,
} from "./services";

const fakes = vi.hoisted(() => ({
  library: null as LibraryServices | null,
  guidedTour: null as GuidedTourServices | null,
  createMetadataSnapshot: vi.fn(),
  loadWorkspaceSettings: vi.fn(),
  reconcileAllGameSeasons: vi.fn(),
}));

vi.mock("./services", async (importOriginal) => {
  const original = await importOriginal<typeof import("./services")>();
  return {
    ...original,
    get library() {
      return fakes.library;
    },
    get guidedTour() {
      return fakes.guidedTour;
    },
    createMetadataSnapshot: fakes.createMetadataSnapshot,
    isSnapshotDue: () => true,
    loadWorkspaceSettings: fakes.loadWorkspaceSettings,
    reconcileAllGameSeasons: fakes.reconcileAllGameSeasons,
    sportProfiles: [
      { id: "football", label: "Football" },
      { id: "soccer", label: "Soccer" },
    ],
  };
});

const { App } = await import("./App");

const settings: WorkspaceSettings = { globalPlaylists: [], teams: [], organizations: [], seasons: [] };
const snapshot: MetadataSnapshotResult = {
  fileName: "s.json",
  path: "metadata-snapshots/s.json",
  snapshot: { createdAt: "2026-03-01T12:00:00.000Z" },
  removedFileNames: [],
};

function fakeLibrary(state: LibraryState, scanned: Awaited<ReturnType<LibraryServices["scanLibraryRoots"]>>): LibraryServices {
  return {
    loadLibraryState: () => state,
    saveLibraryState: vi.fn(),
    clearLastOpenedGame: (s) => ({ ...s, lastOpenedGamePath: "" }),
    scanLibraryRoots: vi.fn(async () => scanned),
    libraryScanStatusText: () => "1 library folder - 0 ready film folders",
    unavailableLibraryFoldersText: (unavailable, roots) =>
      unavailable === roots ? `All ${roots} saved library folder is unavailable.` : `${unavailable} saved library folders are unavailable.`,
    sortLibraryRoots: (roots) => [...roots],
    folderOpenErrorText: (error) => String(error),
    pathBaseName: (path) => path.split("/").pop() ?? path,
  };
}

let warn: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  localStorage.clear();
  warn = vi.spyOn(console, "warn").mockImplementation(() => {});
  fakes.library = null;
  fakes.guidedTour = null;
  fakes.createMetadataSnapshot.mockReset().mockResolvedValue(snapshot);
  fakes.loadWorkspaceSettings.mockReset().mockResolvedValue(settings);
  fakes.reconcileAllGameSeasons.mockReset().mockResolvedValue(settings);
});
afterEach(() => vi.restoreAllMocks());

describe("App on first run", () => {
  it("shows the empty workspace with its disabled review tools and the getting-started section", async () => {
    const { container } = render(<App />);
    expect(screen.getByRole("heading", { level: 1, name: "Zizi Review" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Close current game and return to start" })).toBeNull();
    const toolbar = screen.getByRole("region", { name: "Review toolbar" });
    expect(within(toolbar).getByText("No film loaded. Add a game to review clips.")).toBeInTheDocument();
    expect(within(toolbar).getByLabelText("Review status: no film loaded")).toBeInTheDocument();
    for (const name of ["Save selected", "Save visible", "Clear selected", "Clear filters", "Columns", "Export CSV", "Edit Data"]) {
      expect(within(toolbar).getByRole("button", { name })).toBeDisabled();
    }
    expect(within(toolbar).getByRole("combobox", { name: "Sport profile" })).toHaveValue("football");
    expect(within(toolbar).getByRole("searchbox", { name: "Search rows" })).toBeDisabled();
    const gettingStarted = screen.getByRole("region", { name: "Getting started" });
    expect(within(gettingStarted).getByRole("heading", { name: "Add film to get started" })).toBeInTheDocument();
    expect(container.querySelector("main")).toHaveClass("workspace-main", "workspace-idle");
    await waitFor(() => expect(fakes.reconcileAllGameSeasons).toHaveBeenCalled());
  });

  it("takes the start-up snapshot once per run and loads the settings, then reconciles seasons", async () => {
    vi.resetModules();
    const { App: FreshApp } = await import("./App");
    const first = render(<FreshApp />);
    await waitFor(() => expect(fakes.reconcileAllGameSeasons).toHaveBeenCalledTimes(1));
    expect(fakes.createMetadataSnapshot.mock.calls).toEqual([["startup"]]);
    expect(fakes.loadWorkspaceSettings).toHaveBeenCalledTimes(1);
    first.unmount();

    render(<FreshApp />);
    await waitFor(() => expect(fakes.reconcileAllGameSeasons).toHaveBeenCalledTimes(2));
    expect(fakes.createMetadataSnapshot).toHaveBeenCalledTimes(1);
  });

  it("only logs a failed season reconciliation", async () => {
    fakes.reconcileAllGameSeasons.mockRejectedValue(new Error("Could not load workspace settings"));
    render(<App />);
    await waitFor(() =>
      expect(warn).toHaveBeenCalledWith("Historical season reconciliation deferred", "Could not load workspace settings"),
    );
    expect(screen.getByText("No film loaded. Add a game to review clips.")).toBeInTheDocument();
  });
});

const libraryState: LibraryState = {
  version: 4,
  libraryRoots: ["/media/coach/Film"],
  collapsedLibraryRoots: [],
  sidebarCollapsed: false,
  recentGames: [],
  lastOpenedGamePath: "",
};

function fakeTour(handled: boolean): GuidedTourServices {
  return {
    hasHandledTutorial: () => handled,
    markTutorialHandled: () => true,
    shouldAutoOpenTutorial: (state) =>
      state.isAppShellReady &&
      !state.hasAttemptedAutoOpen &&
      !state.hasHandledFirstRunTutorial &&
      !state.isTutorialOpen &&
      !state.hasBlockingDialogOpen,
    stepCount: 15,
  };
}

describe("the guided tour on first run", () => {
  it("opens by itself once the settings are loaded and the start-up scan has ended", async () => {
    let finishScan!: () => void;
    const library = fakeLibrary(libraryState, { games: [], unavailableRoots: [] });
    library.scanLibraryRoots = () => new Promise((resolve) => (finishScan = () => resolve({ games: [], unavailableRoots: [] })));
    fakes.library = library;
    fakes.guidedTour = fakeTour(false);
    const { container } = render(<App />);
    const main = container.querySelector("main")!;
    await waitFor(() => expect(fakes.reconcileAllGameSeasons).toHaveBeenCalled());
    expect(main).toHaveClass("workspace-idle");
    finishScan();
    await waitFor(() => expect(main).not.toHaveClass("workspace-idle"));
  });

  it("stays closed once it has been handled on this computer", async () => {
    fakes.guidedTour = fakeTour(true);
    const { container } = render(<App />);
    await waitFor(() => expect(fakes.reconcileAllGameSeasons).toHaveBeenCalled());
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(container.querySelector("main")).toHaveClass("workspace-idle");
  });
});

describe("App with saved library folders", () => {
  it("lists every root as unavailable when the scan itself fails", async () => {
    const library = fakeLibrary(libraryState, { games: [], unavailableRoots: [] });
    library.scanLibraryRoots = () => Promise.reject(new Error("Permission denied (os error 13)"));
    fakes.library = library;
    render(<App />);
    expect(await screen.findByText("All 1 saved library folder is unavailable.")).toBeInTheDocument();
  });

  it("scans them at start-up and warns about the unavailable ones", async () => {
    const state: LibraryState = {
      version: 4,
      libraryRoots: ["/media/coach/Film"],
      collapsedLibraryRoots: [],
      sidebarCollapsed: true,
      recentGames: [],
      lastOpenedGamePath: "",
    };
    const library = fakeLibrary(state, {
      games: [],
      unavailableRoots: [{ path: "/media/coach/Film", name: "Film", message: "This library folder is unavailable.", detail: "" }],
    });
    fakes.library = library;
    const { container } = render(<App />);
    expect(container.firstElementChild).toHaveClass("app-shell", "sidebar-collapsed");
    expect(screen.getByRole("heading", { name: "Open a game from the Library" })).toBeInTheDocument();
    const warning = await screen.findByText("All 1 saved library folder is unavailable.");
    expect(warning.closest(".first-run-warning")).toHaveAttribute("data-tone", "warning");
    expect(library.scanLibraryRoots).toHaveBeenCalledWith(["/media/coach/Film"]);
  });
});
