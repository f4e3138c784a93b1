import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { ZiziSection } from "../records/gameMetadata";
import { createSubscribers } from "../primitives/subscribers";
import { ZiziLibrarySidebar, type LibrarySidebarStore, type ZiziLibrarySidebarProps } from "./LibrarySidebar";
import type { GameMetadataSummary } from "./gameSummaryLookup";
import type { LibrarySnapshot } from "./libraryStore";
import { parentSegmentsOf, type LibraryGame, type UnavailableRoot } from "./scan";
import { emptyLibraryState, type LibraryState, type RecentGame } from "./libraryState";
import { gameEntryDetail } from "./sidebarModel";
import { loadSidebarFilter } from "./useSidebarFilter";

// The sidebar loads its tree's code after its first frame; these tests draw it with the code loaded.
beforeAll(async () => {
  await loadSidebarFilter();
});

// Each drawn game entry writes its detail line once: the count of calls is the count of entries drawn.
vi.mock("./sidebarModel", async (importOriginal) => {
  const actual = await importOriginal<typeof import("./sidebarModel")>();
  return { ...actual, gameEntryDetail: vi.fn(actual.gameEntryDetail) };
});
const drawnEntries = vi.mocked(gameEntryDetail);

function game(rootPath: string, relativePath: string, extra: Partial<LibraryGame> = {}): LibraryGame {
  return {
    name: relativePath.split("/").pop()!,
    path: `${rootPath}/${relativePath}`,
    rootPath,
    relativePath,
    parentSegments: parentSegmentsOf(relativePath),
    clipCount: 4,
    breakdownCount: 0,
    status: "clips-only",
    ...extra,
  };
}

/** What a test sets of the library store's state. */
interface LibraryOverrides {
  isSidebarCollapsed?: boolean;
  isScanning?: boolean;
  libraryStatus?: string;
  libraryError?: string;
  /** The saved library folders; by default the folders of the games and unavailable folders. */
  libraryRoots?: string[];
  recentGames?: RecentGame[];
}

type TestLibrary = LibrarySidebarStore & {
  [Operation in Exclude<keyof LibrarySidebarStore, "subscribe" | "getSnapshot">]: ReturnType<typeof vi.fn<LibrarySidebarStore[Operation]>>;
};

/** A library store holding the given state; its operations are recorded, and a committed state becomes current. */
function testLibrary(games: LibraryGame[], unavailable: UnavailableRoot[], overrides: LibraryOverrides): TestLibrary {
  const roots = [...new Set([...games.map((entry) => entry.rootPath), ...unavailable.map((entry) => entry.path)])];
  const libraryState: LibraryState = {
    ...emptyLibraryState(),
    libraryRoots: overrides.libraryRoots ?? roots,
    sidebarCollapsed: overrides.isSidebarCollapsed ?? false,
    recentGames: overrides.recentGames ?? [],
  };
  let snapshot: LibrarySnapshot = {
    libraryState,
    games,
    unavailableRoots: unavailable,
    libraryStatus: overrides.libraryStatus ?? "1 library folder - 0 ready film folders - 1 clips-only",
    libraryError: overrides.libraryError ?? "",
    isScanning: overrides.isScanning ?? false,
    createDialog: { isOpen: false, libraryRoot: "", seasonName: "", gameName: "", notice: null, isCreating: false },
  };
  const subscribers = createSubscribers();
  return {
    subscribe: subscribers.subscribe,
    getSnapshot: () => snapshot,
    commitLibraryState: vi.fn((state: LibraryState) => {
      snapshot = { ...snapshot, libraryState: state };
      subscribers.notify();
    }),
    removeLibrary: vi.fn(async () => {}),
    scanLibraries: vi.fn(async () => {}),
    resetLibraries: vi.fn(async () => {}),
    openCreateGameFolder: vi.fn(async () => {}),
  };
}

function props(
  games: LibraryGame[],
  { isSidebarCollapsed, isScanning, libraryStatus, libraryError, libraryRoots, recentGames, ...overrides }: Partial<ZiziLibrarySidebarProps> &
    LibraryOverrides = {},
  unavailable: UnavailableRoot[] = [],
) {
  const library = testLibrary(games, unavailable, { isSidebarCollapsed, isScanning, libraryStatus, libraryError, libraryRoots, recentGames });
  const base: ZiziLibrarySidebarProps & { library: TestLibrary } = {
    library,
    currentGamePath: "",
    favoriteCount: 3,
    isFavoritesActive: false,
    globalPlaylists: [],
    activeGlobalPlaylistId: "",
    libraryTeamContexts: [],
    activePlaylistId: "",
    expandedGamePaths: [],
    canSaveVisiblePlaylist: false,
    breakdownFiles: [],
    selectedBreakdownFile: "",
    breakdownReadWarning: "",
    isZiziPackage: false,
    onOpenFavorites: vi.fn(),
    onOpenGlobalPlaylist: vi.fn(),
    onSelectLibraryGame: vi.fn(),
    onSelectRecentGame: vi.fn(),
    onSelectLibraryGamePlaylist: vi.fn(),
    onToggleGame: vi.fn(),
    onEditLibraryGameDetails: vi.fn(),
    onSaveVisiblePlaylist: vi.fn(),
    onDeleteActivePlaylist: vi.fn(),
    onAddGameOrLibrary: vi.fn(),
    onSelectBreakdownFile: vi.fn(),
    onSelectDetectedBreakdown: vi.fn(),
    onOpenWorkspaceSettings: vi.fn(),
  };
  return { ...base, ...overrides };
}

type SidebarProps = ReturnType<typeof props>;
const twoGames = () => [game("/Zizi", "2024/1 North"), game("/Zizi", "2024/2 South")];
const dated = (opponent: string, gameDate: string): GameMetadataSummary => ({ gameMetadata: { opponent, gameDate, ziziCategory: "game" } });

const films = () => screen.getByRole("navigation", { name: "Library film folders" });
const seasonSelect = () => screen.getByRole("combobox", { name: "Choose Library Zizi season" });
const gameButton = (title: string) => within(films()).getByRole("button", { name: new RegExp(`^${title}`) });

beforeEach(() => localStorage.clear());

describe("ZiziLibrarySidebar", () => {
  it("lists a library's games without a sport select when there is one sport", async () => {
    localStorage.setItem("morvane.librarySportFilter", "soccer");
    const input = props([game("/Zizi", "2024/1 North"), game("/Zizi", "2024/2 South", { status: "ready", breakdownCount: 2 })]);
    render(<ZiziLibrarySidebar {...input} />);
    expect(screen.getByRole("complementary", { name: "Zizi Library navigator" })).toBeInTheDocument();
    expect(screen.queryByRole("combobox", { name: "Filter Library Zizi by sport" })).not.toBeInTheDocument();
    expect(within(films()).getByText("1 ready, 1 clips only")).toBeInTheDocument();
    expect(gameButton("2 South")).toHaveTextContent("Ready · Game Zizi · 4 clips · 2 breakdowns");
    expect(gameButton("1 North")).toHaveTextContent("Clips Only · Game Zizi · 4 clips · no breakdown");
    expect(gameButton("1 North")).toHaveAttribute(
      "title",
      "/Zizi/2024/1 North\nClips Only: video review works, but table metadata will be limited until a breakdown file is added.",
    );
    await userEvent.click(gameButton("1 North"));
    expect(input.onSelectLibraryGame).toHaveBeenCalledWith(expect.objectContaining({ path: "/Zizi/2024/1 North" }));
  });

  it("groups sports when there are two and stores the sport filter", async () => {
    const summaries: Record<string, GameMetadataSummary> = {
      "/Zizi/2024/1 Kickers": { gameMetadata: { sportProfileId: "soccer" } },
    };
    render(
      <ZiziLibrarySidebar
        {...props([game("/Zizi", "2024/1 North"), game("/Zizi", "2024/1 Kickers")], { gameMetadataByPath: summaries })}
      />,
    );
    const sport = screen.getByRole("combobox", { name: "Filter Library Zizi by sport" });
    expect(within(sport).getAllByRole("option").map((option) => option.textContent)).toEqual(["All Sports", "Football", "Soccer"]);
    expect(within(films()).getByRole("button", { name: /^Football 1 film item$/ })).toBeInTheDocument();
    await userEvent.selectOptions(sport, "soccer");
    expect(localStorage.getItem("morvane.librarySportFilter")).toBe("soccer");
    expect(within(films()).queryByRole("button", { name: /Football/ })).not.toBeInTheDocument();
    expect(gameButton("1 Kickers")).toBeInTheDocument();
    expect(within(films()).queryByRole("button", { name: /^1 North/ })).not.toBeInTheDocument();
  });

  it("opens the first two of five seasons and remembers a season the user opens", async () => {
    const games = ["2020", "2021", "2022", "2023", "2024"].map((year) => game("/Zizi", `${year}/1 Game ${year}`));
    const view = render(<ZiziLibrarySidebar {...props(games)} />);
    expect(seasonSelect()).toHaveValue("2024");
    await userEvent.selectOptions(seasonSelect(), "");
    const season = (label: string) => within(films()).getByRole("button", { name: new RegExp(`^${label} `) });
    expect(season("2024")).toHaveAttribute("aria-expanded", "true");
    expect(season("2023")).toHaveAttribute("aria-expanded", "true");
    expect(season("2022")).toHaveAttribute("aria-expanded", "false");
    expect(season("2020")).toHaveAttribute("aria-expanded", "false");
    await userEvent.click(season("2021"));
    expect(season("2021")).toHaveAttribute("aria-expanded", "true");
    expect(gameButton("1 Game 2021")).toBeInTheDocument();

    view.unmount();
    render(<ZiziLibrarySidebar {...props(games)} />);
    await userEvent.selectOptions(seasonSelect(), "");
    expect(season("2021")).toHaveAttribute("aria-expanded", "true");
    expect(season("2022")).toHaveAttribute("aria-expanded", "false");
  });

  it("follows the open game's season unless the user chose all seasons", async () => {
    const games = [game("/Zizi", "2023/1 Old"), game("/Zizi", "2024/1 New")];
    const view = render(<ZiziLibrarySidebar {...props(games, { currentGamePath: "/zizi/2023/1 old" })} />);
    expect(seasonSelect()).toHaveValue("2023");
    expect(gameButton("1 Old")).toHaveTextContent("Current");
    view.rerender(<ZiziLibrarySidebar {...props(games, { currentGamePath: "/Zizi/2024/1 New" })} />);
    expect(seasonSelect()).toHaveValue("2024");
    await userEvent.selectOptions(seasonSelect(), "");
    view.rerender(<ZiziLibrarySidebar {...props(games, { currentGamePath: "/Zizi/2023/1 Old" })} />);
    expect(seasonSelect()).toHaveValue("");
  });

  it("shows an event's single film without a group and several films under their event", () => {
    const meta = (opponent: string, section?: string): GameMetadataSummary => ({
      gameMetadata: { opponent, gameDate: "2024-09-06", ziziCategory: "game", ziziSection: section as ZiziSection | undefined },
    });
    const games = [game("/Zizi", "2024/Offense"), game("/Zizi", "2024/Defense"), game("/Zizi", "2024/Solo")];
    render(
      <ZiziLibrarySidebar
        {...props(games, {
          gameMetadataByPath: {
            "/Zizi/2024/Offense": meta("Central"),
            "/Zizi/2024/Defense": meta("Central", "scoutZizi"),
            "/Zizi/2024/Solo": meta("North"),
          },
        })}
      />,
    );
    const expected = new Date(Date.UTC(2024, 8, 6)).toLocaleDateString(undefined, {
      year: "numeric",
      month: "short",
      day: "numeric",
      timeZone: "UTC",
    });
    expect(within(films()).getByRole("button", { name: "vs Central 2 films" })).toBeInTheDocument();
    expect(within(films()).queryByRole("button", { name: /^vs North/ })).not.toBeInTheDocument();
    expect(gameButton("North")).toHaveTextContent(`North${expected}`);
  });

  // A browser fires the click on the element that got both the press and the release: an entry
  // drawn anew in between (a new element in its place) loses the click.
  it.each<{
    change: string;
    first?: Record<string, GameMetadataSummary>;
    allSeasons?: boolean;
    next: (input: SidebarProps) => SidebarProps;
  }>([
    {
      change: "the game gets its date and opponent (a new event)",
      next: (input: SidebarProps) => ({ ...input, gameMetadataByPath: { "/Zizi/2024/1 North": dated("North", "2024-09-06") } }),
    },
    {
      change: "a second film joins its event",
      next: (input: SidebarProps) => ({
        ...input,
        gameMetadataByPath: { "/Zizi/2024/1 North": dated("North", "2024-09-06"), "/Zizi/2024/2 South": dated("North", "2024-09-06") },
      }),
    },
    {
      change: "the open game turns out to be soccer, so the sidebar groups sports",
      next: (input: SidebarProps) => ({
        ...input,
        currentGamePath: "/Zizi/2024/2 South",
        gameMetadataByPath: { "/Zizi/2024/2 South": { gameMetadata: { sportProfileId: "soccer" } } },
      }),
    },
    {
      change: "the game leaves Needs Metadata for its season",
      first: { "/Zizi/2024/1 North": { gameMetadata: { ziziScope: "needsMetadata" } } },
      allSeasons: true,
      next: (input: SidebarProps) => ({ ...input, gameMetadataByPath: { "/Zizi/2024/1 North": dated("North", "2024-09-06") } }),
    },
    {
      change: "a scan lists the same games anew",
      next: (input: SidebarProps) => ({ ...input, library: props(twoGames().map((entry) => ({ ...entry }))).library }),
    },
  ])("keeps the pressed game entry when $change between press and click", ({ first, allSeasons, next }) => {
    const input = props(twoGames(), { gameMetadataByPath: first ?? {} });
    const view = render(<ZiziLibrarySidebar {...input} />);
    if (allSeasons) fireEvent.change(seasonSelect(), { target: { value: "" } });
    const pressed = gameButton("1 North");
    fireEvent.pointerDown(pressed);
    fireEvent.mouseDown(pressed);
    view.rerender(<ZiziLibrarySidebar {...next(input)} />);
    fireEvent.pointerUp(pressed);
    fireEvent.mouseUp(pressed);
    fireEvent.click(pressed);
    expect(pressed).toBeInTheDocument();
    expect(input.onSelectLibraryGame).toHaveBeenCalledWith(expect.objectContaining({ path: "/Zizi/2024/1 North" }));
  });

  it("names the team view when nothing is left to show", async () => {
    render(
      <ZiziLibrarySidebar
        {...props([game("/Zizi", "2024/1 North")], {
          activeTeamId: "t1",
          libraryTeamContexts: [{ localTeamId: "t1", displayName: "Larkfen" }],
          gameMetadataByPath: { "/Zizi/2024/1 North": { gameMetadata: { localTeamId: "t1" } } },
        })}
      />,
    );
    const team = screen.getByRole("combobox", { name: "Choose Library Zizi team view" });
    expect(within(team).getAllByRole("option").map((option) => option.textContent)).toEqual(["Larkfen", "All Teams", "Unassigned"]);
    expect(gameButton("1 North")).toBeInTheDocument();
    await userEvent.selectOptions(team, "unassigned");
    expect(
      screen.getByText("No film for unassigned yet. Use Add Game(s) to add film for this team, or switch Library view to All Teams."),
    ).toBeInTheDocument();
  });

  it("shows the open game first among recent games and marks manual ones", async () => {
    const recent: RecentGame[] = ["a", "b", "c", "d"].map((name) => ({
      path: `/Zizi/${name}`,
      name,
      rootPath: name === "b" ? undefined : "/Zizi",
      lastOpenedAt: "t",
    }));
    render(<ZiziLibrarySidebar {...props([], { recentGames: recent, currentGamePath: "/Zizi/d", libraryRoots: ["/Zizi"] })} />);
    await userEvent.click(screen.getByRole("button", { name: "Recent Zizi" }));
    const section = screen.getByRole("button", { name: "Recent Zizi" }).closest("section")!;
    const entries = within(section).getAllByRole("button").slice(1);
    expect(entries.map((entry) => entry.textContent)).toEqual(["dCurrent · Zizi", "aZizi", "bManual"]);
    await userEvent.click(entries[2]);
  });

  it("removes a library from its menu and closes the menu with Escape", async () => {
    const input = props([game("/Zizi", "2024/1 North")]);
    render(<ZiziLibrarySidebar {...input} />);
    const more = screen.getByRole("button", { name: "More options for Zizi" });
    await userEvent.click(more);
    expect(screen.getByRole("button", { name: "Remove Zizi from Velic Zizi" })).toBeInTheDocument();
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("button", { name: "Remove Zizi from Velic Zizi" })).not.toBeInTheDocument();
    expect(more).toHaveFocus();
    await userEvent.keyboard("{Enter}");
    await userEvent.click(screen.getByRole("button", { name: "Remove Zizi from Velic Zizi" }));
    expect(input.library.removeLibrary).toHaveBeenCalledWith("/Zizi");
    expect(more).toHaveFocus();
  });

  it("draws More like its neighbouring tools, and keeps one of its menus open at a time", async () => {
    render(<ZiziLibrarySidebar {...props([game("/Zizi", "2024/1 North")])} />);
    const more = screen.getByRole("button", { name: "More library tools" });
    expect(more).toHaveClass("secondary-button");
    expect(more.parentElement).toBe(screen.getByRole("button", { name: "Refresh" }).parentElement);

    await userEvent.click(more);
    expect(screen.getByRole("button", { name: "Reset Libraries" })).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "More options for Zizi" }));
    expect(screen.queryByRole("button", { name: "Reset Libraries" })).not.toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Remove Zizi from Velic Zizi" })).toBeInTheDocument();
    await userEvent.click(screen.getByRole("heading", { name: "Zizi Library" }));
    expect(screen.queryByRole("button", { name: "Remove Zizi from Velic Zizi" })).not.toBeInTheDocument();
  });

  it("explains an unavailable library", () => {
    const unavailable = [{ path: "/Gone", name: "Gone", message: "This library folder is unavailable.", detail: "No such file" }];
    render(<ZiziLibrarySidebar {...props([], {}, unavailable)} />);
    expect(within(films()).getByText("Unavailable")).toBeInTheDocument();
    const message = within(films()).getByText("This library folder is unavailable.");
    expect(message.closest("div")).toHaveAttribute("title", "No such file");
    expect(within(films()).getByText(/Reconnect the drive, sign in to the network folder/)).toBeInTheDocument();
  });

  it("disables the library's actions while scanning", () => {
    render(<ZiziLibrarySidebar {...props([game("/Zizi", "2024/1 North")], { isScanning: true, libraryStatus: "x" })} />);
    for (const name of ["New Folder", "Refresh", "Add film from a folder"]) {
      expect(screen.getByRole("button", { name })).toBeDisabled();
    }
    expect(gameButton("1 North")).toBeDisabled();
    expect(screen.getByRole("button", { name: "Edit details for 1 North" })).toBeDisabled();
    expect(screen.getByRole("status")).toHaveTextContent("Scanning film folders...");
  });

  it("guides a first run and explains New Folder", () => {
    render(<ZiziLibrarySidebar {...props([], { libraryRoots: [], libraryStatus: "" })} />);
    expect(screen.getByText("Start with your film folder.")).toBeInTheDocument();
    expect(screen.getByText("No libraries added yet.")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "New Folder" })).toHaveAttribute(
      "title",
      "Add a library folder before creating a game folder.",
    );
    expect(screen.getByRole("status")).toHaveTextContent("Add a film folder, or add a folder that contains seasons and film.");
  });

  it("opens Favorites from the rail and focuses its heading once expanded", async () => {
    const input = props([game("/Zizi", "2024/1 North")], { isSidebarCollapsed: true });
    render(<ZiziLibrarySidebar {...input} />);
    expect(screen.queryByRole("navigation", { name: "Library film folders" })).not.toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Open Favorites" }));
    expect(input.library.commitLibraryState).toHaveBeenCalledWith(expect.objectContaining({ sidebarCollapsed: false }));
    expect(input.onOpenFavorites).toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "Collapse Favorites" })).toHaveFocus();
  });

  it("acts on the library store with its folder tools", async () => {
    const input = props([game("/Zizi", "2024/1 North")], { currentGamePath: "", loadedGamePath: "/Zizi/2024/1 North" });
    render(<ZiziLibrarySidebar {...input} />);
    await userEvent.click(screen.getByRole("button", { name: "New Folder" }));
    expect(input.library.openCreateGameFolder).toHaveBeenCalledWith("/Zizi/2024/1 North");
    await userEvent.click(screen.getByRole("button", { name: "Refresh" }));
    expect(input.library.scanLibraries).toHaveBeenCalledWith(expect.objectContaining({ libraryRoots: ["/Zizi"] }));
    await userEvent.click(screen.getByRole("button", { name: "More library tools" }));
    await userEvent.click(screen.getByRole("button", { name: "Reset Libraries" }));
    expect(input.library.resetLibraries).toHaveBeenCalled();

    // A collapsed library folder is stored in the library state and hides its games.
    await userEvent.click(within(films()).getByRole("button", { name: /^Zizi/ }));
    expect(input.library.commitLibraryState).toHaveBeenLastCalledWith(expect.objectContaining({ collapsedLibraryRoots: ["/Zizi"] }));
    expect(within(films()).queryByRole("button", { name: /^1 North/ })).not.toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Collapse Zizi Library sidebar" }));
    expect(screen.getByRole("button", { name: "Expand Zizi Library sidebar" })).toBeInTheDocument();
  });

  it("lets the user choose among several breakdown files of the open game", async () => {
    const input = props([game("/Zizi", "2024/1 North")], {
      currentGamePath: "/Zizi/2024/1 North",
      breakdownFiles: [
        { name: "a.csv", path: "/Zizi/2024/1 North/a.csv" },
        { name: "b.xlsx", path: "/Zizi/2024/1 North/b.xlsx" },
      ],
    });
    render(<ZiziLibrarySidebar {...input} />);
    expect(screen.getByText("This folder has more than one breakdown file. Choose the one that matches this game.")).toBeInTheDocument();
    await userEvent.selectOptions(screen.getByRole("combobox", { name: "Choose breakdown file" }), "/Zizi/2024/1 North/b.xlsx");
    expect(input.onSelectDetectedBreakdown).toHaveBeenCalledWith("/Zizi/2024/1 North/b.xlsx");
  });

  it("shows the open game's playlists when expanded", async () => {
    const input = props([game("/Zizi", "2024/1 North")], {
      currentGamePath: "/Zizi/2024/1 North",
      expandedGamePaths: ["/zizi/2024/1 north"],
      playlistsByGamePath: { "/Zizi/2024/1 North": [{ id: "p1", name: "Red Zone", clipIds: ["a", "b"] }] },
      activePlaylistId: "",
    });
    render(<ZiziLibrarySidebar {...input} />);
    expect(screen.getByRole("button", { name: "Hide game playlists" })).toHaveAttribute("aria-expanded", "true");
    expect(screen.getByRole("button", { name: "Full GameActive" })).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Red Zone2 clips" }));
    expect(input.onSelectLibraryGamePlaylist).toHaveBeenCalledWith(expect.objectContaining({ name: "1 North" }), "p1");
    expect(screen.getByRole("button", { name: "Save visible as playlist" })).toBeDisabled();
  });
});

describe("ZiziLibrarySidebar with thousands of games", () => {
  const manyGames = (count: number) =>
    Array.from({ length: count }, (_, index) => game("/Zizi", `2024/${String(index + 1).padStart(4, "0")} Opponent ${index + 1}`));
  const drawnTitles = () => [...document.querySelectorAll(".library-game-title")].map((element) => element.textContent);
  // So many games not seen before have their tree made a slice at a time: the folders show first.
  const treeDrawn = () => waitFor(() => expect(drawnTitles().length).toBeGreaterThan(0), { timeout: 10_000 });

  /** Lays the sidebar out as a window would: its scrolling area `height` high, the tree `treeOffset` below the area's top. */
  function layOut(height: number, treeOffset: number) {
    const area = document.querySelector<HTMLElement>(".library-sidebar-scroll")!;
    Object.defineProperty(area, "clientHeight", { configurable: true, value: height });
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      const top = this.classList.contains("library-tree") ? treeOffset - area.scrollTop : 0;
      return { top, bottom: top, left: 0, right: 0, width: 0, height: 0, x: 0, y: top, toJSON: () => ({}) } as DOMRect;
    });
    return (scrollTop: number) => {
      area.scrollTop = scrollTop;
      fireEvent.scroll(area);
    };
  }

  it("draws only the entries near its view, and the open and focused ones wherever they are", async () => {
    const games = manyGames(3000);
    const input = props(games, { currentGamePath: games[1500]!.path });
    render(<ZiziLibrarySidebar {...input} />);
    await treeDrawn();
    const scrollTo = layOut(600, 200);
    scrollTo(0);
    const atTop = drawnTitles();
    expect(atTop.length).toBeGreaterThan(10);
    expect(atTop.length).toBeLessThan(100);
    // The open game is drawn though it is far below the view.
    expect(gameButton("1501 Opponent 1501")).toHaveAttribute("aria-current", "true");
    const first = atTop[0]!;
    // The spacers keep the scrolling length of the whole list.
    const spacers = [...document.querySelectorAll<HTMLElement>(".library-tree-spacer")];
    expect(spacers.reduce((sum, spacer) => sum + parseFloat(spacer.style.height || "0"), 0)).toBeGreaterThan(2900 * 40);

    gameButton(first).focus();
    scrollTo(60_000);
    const further = drawnTitles();
    expect(further.length).toBeLessThan(100);
    expect(further).not.toEqual(atTop);
    // The entry holding the focus stays drawn, so the keyboard keeps its place.
    expect(gameButton(first)).toHaveFocus();
    expect(further).toContain(first);
    expect(further).toContain("1501 Opponent 1501");
  });

  it("draws again only the entries whose data changed", async () => {
    const games = manyGames(3000);
    const input = props(games, { playlistsByGamePath: new Map(), favoriteCount: 1 });
    const { rerender } = render(<ZiziLibrarySidebar {...input} />);
    await treeDrawn();
    const drawn = drawnTitles();
    const [firstPath, secondPath] = games.filter((entry) => drawn.includes(entry.name)).map((entry) => entry.path);

    // A favourite star changes the count, not the entries: none is drawn again.
    drawnEntries.mockClear();
    rerender(<ZiziLibrarySidebar {...input} favoriteCount={2} />);
    expect(drawnEntries).not.toHaveBeenCalled();

    // A game's new playlist draws that entry alone.
    drawnEntries.mockClear();
    const playlists = new Map([[firstPath!, [{ id: "p1", name: "Red Zone", clipIds: ["a"] }]]]);
    rerender(<ZiziLibrarySidebar {...input} favoriteCount={2} playlistsByGamePath={playlists} />);
    expect(drawnEntries).toHaveBeenCalledTimes(1);

    // Opening a game draws that entry alone; its new state shows.
    drawnEntries.mockClear();
    rerender(<ZiziLibrarySidebar {...input} favoriteCount={2} playlistsByGamePath={playlists} currentGamePath={secondPath!} />);
    expect(drawnEntries).toHaveBeenCalledTimes(1);
    expect(document.querySelector('[aria-current="true"] .library-game-detail')).toHaveTextContent(/^Current/);
  });
});
