import { describe, expect, it } from "vitest";
import type { GameMetadata } from "../records/gameMetadata";
import { emptyLibraryState, type LibraryGroupCollapsePrefs, type LibraryState } from "./libraryState";
import { libraryRootGroups, sortLibraryRoots } from "./libraryRoots";
import type { GameMetadataSummary } from "./gameSummaryLookup";
import { parentSegmentsOf, type LibraryGame, type UnavailableRoot } from "./scan";
import { filterSidebar } from "./sidebarFilter";
import { groupKeyPath } from "./sidebarModel";
import { sidebarRoots, type SidebarRoot } from "./sidebarRows";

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

const saved = (metadata: Record<string, string>): GameMetadataSummary => ({ gameMetadata: metadata as GameMetadata });
const noPrefs: LibraryGroupCollapsePrefs = { collapsedGroupKeys: [], expandedGroupKeys: [] };

interface Case {
  name: string;
  games: LibraryGame[];
  summaries?: Record<string, GameMetadataSummary>;
  unavailable?: UnavailableRoot[];
  state?: Partial<LibraryState>;
  currentGamePath?: string;
  /** null: the season follows the open game; "": all seasons. */
  seasonChoice?: string | null;
  sportFilter?: string;
  groupPrefs?: LibraryGroupCollapsePrefs;
  expected: string[];
}

/** The library folders and their rows as lines: a folder's header, then its rows indented by depth. */
function drawn(roots: SidebarRoot[]): string[] {
  return roots.flatMap((root) => [
    `[${root.group.rootName}]${root.collapsed ? " closed" : ""}${root.body === "tree" ? "" : ` ${root.body}`}`,
    ...root.rows.map((row) =>
      row.kind === "group"
        ? `${"  ".repeat(row.depth)}${row.collapsed ? "▸" : "▾"} ${row.label} (${row.count})${row.icon ? " folder" : ""}`
        : `${"  ".repeat(row.depth)}${row.item.game.name}`,
    ),
  ]);
}

/** The library state, the scan's games and unavailable folders, the summaries and the open game, drawn. */
function rowsOf(input: Case): string[] {
  const roots = [...new Set([...input.games.map((entry) => entry.rootPath), ...(input.unavailable ?? []).map((entry) => entry.path)])];
  const state: LibraryState = { ...emptyLibraryState(), libraryRoots: roots, ...input.state };
  const gameGroups = libraryRootGroups(sortLibraryRoots(state.libraryRoots), input.games, input.unavailable ?? []);
  const filters = filterSidebar({
    gameGroups,
    summaries: input.summaries,
    currentGamePath: input.currentGamePath ?? "",
    sportFilter: input.sportFilter ?? "all",
    teamView: "all",
    teams: [],
    seasonChoice: input.seasonChoice === undefined ? null : input.seasonChoice,
  });
  return drawn(sidebarRoots(filters, input.groupPrefs ?? noPrefs, state.collapsedLibraryRoots));
}

const fiveSeasons = ["2020", "2021", "2022", "2023", "2024"].map((year) =>
  game("/Zizi", `${year}/1 Game ${year}`, year === "2024" ? { status: "ready", breakdownCount: 1 } : {}),
);

describe("the sidebar's rows", () => {
  it.each<Case>([
    {
      name: "the newest season is in force: its films without a season header",
      games: [game("/Zizi", "2024/1 North"), game("/Zizi", "2024/2 South"), game("/Zizi", "2023/1 Old")],
      // Films sort newest number first.
      expected: ["[Zizi]", "2 South", "1 North"],
    },
    {
      name: "the open game's season is in force",
      games: [game("/Zizi", "2024/1 North"), game("/Zizi", "2023/1 Old")],
      currentGamePath: "/zizi/2023/1 old",
      expected: ["[Zizi]", "1 Old"],
    },
    {
      name: "with all seasons, the third and later of more than three start closed and hold no rows",
      games: fiveSeasons,
      seasonChoice: "",
      expected: [
        "[Zizi]",
        "▾ 2024 (1 ready) folder",
        "  1 Game 2024",
        "▾ 2023 (1 clips only) folder",
        "  1 Game 2023",
        "▸ 2022 (1 clips only) folder",
        "▸ 2021 (1 clips only) folder",
        "▸ 2020 (1 clips only) folder",
      ],
    },
    {
      name: "a group opened or closed by hand keeps the user's choice",
      games: fiveSeasons,
      seasonChoice: "",
      groupPrefs: {
        collapsedGroupKeys: [groupKeyPath("/Zizi", "sport:football", "season:2024")],
        expandedGroupKeys: [groupKeyPath("/Zizi", "sport:football", "season:2021")],
      },
      expected: [
        "[Zizi]",
        "▸ 2024 (1 ready) folder",
        "▾ 2023 (1 clips only) folder",
        "  1 Game 2023",
        "▸ 2022 (1 clips only) folder",
        "▾ 2021 (1 clips only) folder",
        "  1 Game 2021",
        "▸ 2020 (1 clips only) folder",
      ],
    },
    {
      name: "two sports under All Sports are groups of their own, counting their films",
      games: [game("/Zizi", "2024/1 North"), game("/Zizi", "2024/1 Kickers"), game("/Zizi", "2024/2 Strikers")],
      summaries: { "/Zizi/2024/1 Kickers": saved({ sportProfileId: "soccer" }), "/Zizi/2024/2 Strikers": saved({ sportProfileId: "soccer" }) },
      expected: ["[Zizi]", "▾ Football (1 film item)", "  1 North", "▾ Soccer (2 film items)", "  2 Strikers", "  1 Kickers"],
    },
    {
      name: "one sport chosen: no sport groups, only its films",
      games: [game("/Zizi", "2024/1 North"), game("/Zizi", "2024/1 Kickers")],
      summaries: { "/Zizi/2024/1 Kickers": saved({ sportProfileId: "soccer" }) },
      sportFilter: "soccer",
      expected: ["[Zizi]", "1 Kickers"],
    },
    {
      name: "an event with one game film is that film; with several sections a group per section",
      games: [game("/Zizi", "2024/Offense"), game("/Zizi", "2024/Defense"), game("/Zizi", "2024/Solo")],
      summaries: {
        "/Zizi/2024/Offense": saved({ opponent: "Central", gameDate: "2024-09-06", ziziCategory: "game" }),
        "/Zizi/2024/Defense": saved({ opponent: "Central", gameDate: "2024-09-06", ziziCategory: "game", ziziSection: "scoutZizi" }),
        "/Zizi/2024/Solo": saved({ opponent: "North", gameDate: "2024-09-13", ziziCategory: "game" }),
      },
      expected: ["[Zizi]", "▾ vs Central (2 films)", "  ▾ Game Zizi (1 film)", "    Offense", "  ▾ Scout Zizi (1 film)", "    Defense", "Solo"],
    },
    {
      name: "season-long film, non-year film and films that need details have buckets of their own",
      games: [
        game("/Zizi", "2024/1 North", { status: "ready", breakdownCount: 1 }),
        game("/Zizi", "2024/Cutups"),
        game("/Zizi", "Clinic"),
        game("/Zizi", "2024/Highlights"),
      ],
      summaries: {
        "/Zizi/2024/Cutups": saved({ ziziCategory: "cutupScout", ziziScope: "season", ziziSection: "seasonCutup" }),
        "/Zizi/Clinic": saved({ ziziCategory: "clinicTeaching", ziziScope: "nonYear", ziziSection: "clinicZizi" }),
      },
      seasonChoice: "",
      expected: [
        "[Zizi]",
        "▾ 2024 (1 ready, 1 clips only) folder",
        "  1 North",
        "  ▾ Season Long Zizi (1 film)",
        "    ▾ Season Cutups (1 film)",
        "      Cutups",
        "▾ Non-Year-Specific Zizi (1 film)",
        "  ▾ Clinic Zizi (1 film)",
        "    Clinic",
        // A film without details that names no game belongs to its sport, not to a season.
        "▾ Needs Metadata (1 film)",
        "  Highlights",
      ],
    },
    {
      name: "a closed library folder draws no rows; an unavailable one its notice",
      games: [game("/Alpha", "2024/1 North"), game("/Beta", "2024/2 South")],
      unavailable: [{ path: "/Gone", name: "Gone", message: "This library folder is unavailable.", detail: "" }],
      state: { collapsedLibraryRoots: ["/alpha"] },
      expected: ["[Alpha] closed", "[Beta]", "2 South", "[Gone] unavailable"],
    },
  ])("$name", (input) => {
    expect(rowsOf(input)).toEqual(input.expected);
  });

  it("keys game rows by path and group rows by group key, whatever group holds the game", () => {
    const games = [game("/Zizi", "2024/1 North")];
    const roots = (summaries: Record<string, GameMetadataSummary>) => {
      const filters = filterSidebar({
        gameGroups: libraryRootGroups(["/Zizi"], games, []),
        summaries,
        currentGamePath: "",
        sportFilter: "all",
        teamView: "all",
        teams: [],
        seasonChoice: "",
      });
      return sidebarRoots(filters, noPrefs, [])[0].rows;
    };
    const plain = roots({});
    const dated = roots({ "/Zizi/2024/1 North": saved({ opponent: "North", gameDate: "2024-09-06", ziziCategory: "game" }) });
    const gameKey = (rows: typeof plain) => rows.find((row) => row.kind === "game")?.key;
    expect(gameKey(plain)).toBe("/zizi/2024/1 north");
    expect(gameKey(dated)).toBe(gameKey(plain));
    expect(plain[0]).toMatchObject({ kind: "group", key: groupKeyPath("/Zizi", "sport:football", "season:2024"), depth: 0 });
  });
});
