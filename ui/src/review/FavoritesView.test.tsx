import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { clipReferenceKey, type ClipReference } from "../records/savedPlaylist";
import { AllFavoritesView } from "./AllFavoritesView";
import { resolveCrossGameClips, type CrossGameClip } from "./crossGameClips";
import { FavoritesView, type FavoritesViewProps } from "./FavoritesView";
import { reviewRow } from "./testRows";

function clip(gamePath: string, gameName: string, number: number, change: Partial<CrossGameClip> = {}): CrossGameClip {
  return {
    clipId: `clip-${number}`,
    row: reviewRow(`clip-${number}`, {
      playNumber: number * 10,
      values: { ODK: "O", "PLAY TYPE": "Run", Result: "Goal" },
      userData: { clipNumber: number, favorite: true },
    }),
    clipSequence: number,
    sportProfileId: "football",
    columns: ["ODK", "PLAY TYPE"],
    gamePath,
    gameName,
    unavailable: false,
    ...change,
  };
}

function viewProps(items: readonly CrossGameClip[], overrides: Partial<FavoritesViewProps> = {}): FavoritesViewProps {
  return {
    items,
    selectedKey: "",
    scrollMode: "reveal",
    className: "user-playlist-view",
    label: "User playlist",
    title: "Red zone",
    isLoading: false,
    emptyTitle: "No clips in this playlist yet.",
    emptyHint: "Add clips from film review using Actions → Add to Playlist.",
    onSelect: vi.fn(),
    onFavoriteChange: vi.fn(),
    onSourceAction: vi.fn(),
    playlistActions: (item) => [{ label: "Remove from Playlist", run: () => {} }, { label: "Add to Playlist", run: () => {}, disabled: item.unavailable }],
    ...overrides,
  };
}

afterEach(() => vi.restoreAllMocks());

const tableRows = () => within(screen.getByRole("table")).getAllByRole("row").filter((row) => row.classList.contains("review-row"));

describe("the cross-game clip list", () => {
  it("shows a placeholder for every clip that cannot be loaded, which selects nothing and offers only playlist actions", async () => {
    const user = userEvent.setup();
    const home = clip("/films/Home", "Home", 3);
    const references: ClipReference[] = [
      { gamePath: "/films/Home", clipId: "clip-3" },
      { gamePath: "/films/Gone Game", clipId: "clip-12" },
      { gamePath: "/films/Gone Game", clipId: "virtual-x" },
    ];
    const items = resolveCrossGameClips(references, new Map([[clipReferenceKey(references[0]!), home]]));
    const props = viewProps(items, { selectedKey: clipReferenceKey(references[0]!) });
    render(<FavoritesView {...props} />);
    const view = screen.getByRole("region", { name: "User playlist" });
    expect(view).toHaveClass("favorites-view user-playlist-view");
    expect(within(view).getByRole("heading", { level: 2, name: "Red zone" })).toHaveAttribute("title", "Red zone");
    expect(within(view).getByText("3 clips")).toBeInTheDocument();
    expect(within(view).getByRole("status")).toHaveTextContent("2 unavailable");
    expect(within(view).getByRole("region", { name: "Playlist clips" })).toBeInTheDocument();

    const [available, gone, goneVirtual] = tableRows();
    expect(available).toHaveAccessibleName("Home: Clip 3 · Play 30");
    expect(available).toHaveAttribute("aria-current", "true");
    expect(available).toHaveAttribute("data-source-path", "/films/Home");
    expect(gone).toHaveAccessibleName("Gone Game: Clip 12");
    expect(goneVirtual).toHaveAccessibleName("Gone Game: Clip unavailable");
    expect(within(gone!).getByText("Unavailable · reconnect film and refresh")).toBeInTheDocument();
    expect(within(gone!).getAllByRole("cell").slice(1, 3).map((cell) => cell.textContent)).toEqual(["12", "-"]);
    expect(within(goneVirtual!).getAllByRole("cell")[1]).toHaveTextContent("-");
    expect(within(gone!).getByRole("button", { name: "Favorite clip 12" })).toBeDisabled();

    await user.click(gone!);
    gone!.focus();
    await user.keyboard("{Enter}");
    expect(props.onSelect).not.toHaveBeenCalled();
    await user.click(within(gone!).getByRole("button", { name: "Actions for clip 12" }));
    expect(within(screen.getByRole("menu")).getAllByRole("menuitem").map((item) => [item.textContent, (item as HTMLButtonElement).disabled])).toEqual([
      ["Remove from Playlist", false],
      ["Add to Playlist", true],
    ]);
    await user.keyboard("{Escape}");

    available!.focus();
    await user.keyboard(" ");
    expect(props.onSelect).toHaveBeenCalledWith(home);
    await user.click(within(available!).getByRole("button", { name: "Remove clip 3 from favorites" }));
    expect(props.onFavoriteChange).toHaveBeenCalledWith(home, false);
    await user.click(within(available!).getByRole("button", { name: "Actions for clip 3" }));
    await user.click(screen.getByRole("menuitem", { name: "Add coach note" }));
    expect(props.onSourceAction).toHaveBeenCalledWith(home, "note");
  });

  it("joins the games' columns in first-seen order, football's first when its clip comes first", () => {
    const soccer = clip("/films/Cup", "Cup", 1, { sportProfileId: "soccer", columns: ["Result", "odk"] });
    render(<FavoritesView {...viewProps([clip("/films/Home", "Home", 2), soccer])} />);
    const headers = within(screen.getByRole("table")).getAllByRole("columnheader").map((cell) => cell.getAttribute("aria-label") ?? cell.textContent);
    expect(headers).toEqual(["Favorite", "Clip #", "Play #", "Source Zizi", "ODK", "PLAY TYPE", "Result", "Actions"]);
    expect(screen.queryByRole("group")).toBeNull();
    expect(within(tableRows()[1]!).getAllByRole("cell").slice(4, 7).map((cell) => cell.textContent)).toEqual(["O", "Run", "Goal"]);
  });

  it.each<[string, CrossGameClip[], boolean, string[], boolean]>([
    ["one clip", [clip("/g", "G", 1)], false, ["1 clip"], true],
    ["five clips, two unavailable", [1, 2, 3].map((n) => clip("/g", "G", n)).concat(
      resolveCrossGameClips([{ gamePath: "/x", clipId: "clip-8" }, { gamePath: "/x", clipId: "clip-9" }], new Map())), false, ["5 clips", "2 unavailable"], true],
    ["loading with clips", [clip("/g", "G", 1)], true, ["1 clip", "Loading..."], true],
    ["loading without clips", [], true, ["0 clips", "Loading clips..."], false],
    ["no clips", [], false, ["0 clips", "No clips in this playlist yet.", "Add clips from film review using Actions → Add to Playlist."], false],
  ])("counts %s", (_case, items, isLoading, texts, hasTable) => {
    render(<FavoritesView {...viewProps(items, { isLoading })} />);
    for (const text of texts) expect(screen.getByText(text)).toBeInTheDocument();
    expect(screen.queryByRole("table") !== null).toBe(hasTable);
    expect(screen.getByRole("region", { name: "User playlist" }).getAttribute("aria-busy")).toBe(isLoading ? "true" : null);
  });
});

describe("the selected clip", () => {
  it("is scrolled to a quarter of the view in navigation mode each time the selection changes", () => {
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(310);
    vi.spyOn(HTMLElement.prototype, "scrollHeight", "get").mockReturnValue(41 * 31);
    // Rows stand at their place in the table, moved up by the container's scroll.
    vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
      const index = Number(this.getAttribute("aria-rowindex"));
      if (this.tagName !== "TR" || !index) return new DOMRect(0, 0, 0, 0);
      const section = this.closest("section.table-wrap")!;
      return new DOMRect(0, (index - 1) * 31 - section.scrollTop, 600, 31);
    });
    const items = Array.from({ length: 40 }, (_, index) => clip("/films/Home", "Home", index + 1));
    const keyOf = (item: CrossGameClip) => clipReferenceKey({ gamePath: item.gamePath, clipId: item.clipId });
    const { rerender } = render(<FavoritesView {...viewProps(items, { scrollMode: "navigation", selectedKey: keyOf(items[0]!) })} />);
    const section = screen.getByRole("region", { name: "Playlist clips" });
    expect(section.scrollTop).toBe(0);
    rerender(<FavoritesView {...viewProps(items, { scrollMode: "navigation", selectedKey: keyOf(items[29]!) })} />);
    // The row's top (30 × 31 under a header row of 0 pixels here) brought to 25 % of 310 pixels.
    expect(section.scrollTop).toBe(30 * 31 - 0.25 * 310);
  });
});

describe("all favourites", () => {
  it("names the view and its table, and adds a clip to a playlist from its actions", async () => {
    const user = userEvent.setup();
    const onAddToPlaylist = vi.fn();
    const onOpenSource = vi.fn();
    const item = clip("/films/Home", "Home", 4);
    render(
      <AllFavoritesView
        favorites={[item]}
        isLoading={false}
        selectedKey=""
        scrollMode="navigation"
        onSelectFavorite={vi.fn()}
        onRemoveFavorite={vi.fn()}
        onSourceAction={vi.fn()}
        onOpenSource={onOpenSource}
        onAddToPlaylist={onAddToPlaylist}
      />,
    );
    const view = screen.getByRole("region", { name: "All Favorites" });
    expect(within(view).getByRole("heading", { level: 2, name: "All" })).toBeInTheDocument();
    expect(within(view).getByRole("region", { name: "Favorite clips" })).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Open Source Zizi" }));
    expect(onOpenSource).toHaveBeenCalled();
    await user.click(screen.getByRole("button", { name: "Actions for clip 4" }));
    await user.click(screen.getByRole("menuitem", { name: "Add to Playlist" }));
    expect(onAddToPlaylist).toHaveBeenCalledWith(item);
  });

  it("tells how to get favourites when there are none", () => {
    render(
      <AllFavoritesView favorites={[]} isLoading={false} selectedKey="" scrollMode="reveal" onSelectFavorite={vi.fn()} onRemoveFavorite={vi.fn()} onSourceAction={vi.fn()} />,
    );
    expect(screen.getByRole("heading", { level: 3, name: "No favorite clips yet." })).toBeInTheDocument();
    expect(screen.getByText("Favorite clips while reviewing film to see them here.")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Open Source Zizi" })).toBeNull();
  });
});

describe("the cross-game table's width", () => {
  const sheet = readFileSync(resolve(__dirname, "review.css"), "utf8").replace(/\/\*[\s\S]*?\*\//g, "");
  /** The declarations of every rule whose selector list holds this selector. */
  function declared(selector: string): Record<string, string> {
    const found: Record<string, string> = {};
    for (const match of sheet.matchAll(/([^{}]+)\{([^{}]*)\}/g)) {
      if (!match[1].split(",").some((part) => part.trim() === selector)) continue;
      for (const declaration of match[2].split(";")) {
        const [name, ...value] = declaration.split(":");
        if (value.length) found[name.trim()] = value.join(":").trim();
      }
    }
    return found;
  }
  const pixels = (value: string | undefined) => (value && /^\d+px$/.test(value) ? parseInt(value, 10) : 0);

  it("fits a 960px pane: only the favourite and actions columns have fixed widths, and a long game name gives way", () => {
    const longName = "2024-09-14 Larkfen Lions vs Ostwick Owls Varsity";
    render(<FavoritesView {...viewProps([clip("/films/Long", longName, 2)])} />);
    const table = screen.getByRole("table");
    const [row] = tableRows();
    const cell = within(row!).getByText(longName).closest("td")!;
    expect(cell).toHaveClass("source-film-cell");
    expect(cell.title).toBe(`${longName}\n/films/Long`);
    expect(within(row!).getByText(longName).parentElement).toHaveClass("source-film-name");

    // The name's box is a grid track that may shrink to nothing and grows to 180px at most; the
    // unavailable line under it wraps within 180px. Neither asks the column for a width of its own.
    expect(declared(".source-film-name")).toMatchObject({ "grid-template-columns": "minmax(0, max-content)", "max-width": "180px" });
    expect(declared(".source-film-name > span")).toMatchObject({ overflow: "hidden", "text-overflow": "ellipsis" });
    expect(declared(".source-film-cell small")).toMatchObject({ "max-width": "180px", "white-space": "normal" });
    for (const selector of [".source-film-cell", "td.source-film-cell"]) {
      expect(declared(selector)).not.toHaveProperty("width");
      expect(declared(selector)).not.toHaveProperty("min-width");
    }

    // The widths the style sheet fixes for the header's columns, with each cell's side padding.
    const padding = 2 * pixels(declared(".review-table th")["padding"]?.split(" ")[1]);
    expect(padding).toBe(16);
    const fixed = [...table.querySelectorAll("thead th")].map((th) =>
      [...th.classList].reduce((width, name) => Math.max(width, pixels(declared(`.${name}`).width), pixels(declared(`.${name}`)["min-width"])), 0),
    );
    expect(fixed.filter(Boolean).sort()).toEqual([32, 44]);
    const headerCount = fixed.length;
    expect(fixed.reduce((sum, width) => sum + width, 0) + headerCount * padding).toBeLessThanOrEqual(960);
  });
});
