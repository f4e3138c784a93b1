// How much of the review draws again when the user types into one card. Every card render asks
// `readyBlocker` about its own card, so its calls tell which cards were drawn.
import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { AddGamesReviewDialog } from "./AddGamesReviewDialog";
import { buildAddGameCard, type AddGameCard } from "./cards";
import { readyBlocker } from "./cardReadiness";
import { lastUsedSeasonsKey } from "./cardSeasons";

vi.mock("./cardReadiness", async (importOriginal) => {
  const actual = await importOriginal<typeof import("./cardReadiness")>();
  return { ...actual, readyBlocker: vi.fn(actual.readyBlocker) };
});

function footballGame(folder: string): AddGameCard {
  const folderPath = `/film/Football/${folder}`;
  const files = ["Clip 001.mp4", "Clip 002.mp4"].map((name) => ({ name, path: `${folderPath}/${name}` }));
  return buildAddGameCard({ folderPath, rootPath: "/film", files });
}

/** The ids of the cards drawn since the spy was last cleared, with how often. */
function drawnCards(): Map<string, number> {
  const drawn = new Map<string, number>();
  for (const [card] of vi.mocked(readyBlocker).mock.calls) drawn.set(card.id, (drawn.get(card.id) ?? 0) + 1);
  return drawn;
}

afterEach(() => localStorage.clear());

describe("Add Game(s) Review while typing", () => {
  it.each([
    ["Display Name", "x"],
    ["Opponent/Event", "x"],
    ["Our Team", "E"],
    ["Level", "V"],
    ["Location", "F"],
  ])("a key typed in %s draws only the card it was typed in", async (label, key) => {
    // The season the cards carry is already the remembered one, so only the typed card changes.
    localStorage.setItem(lastUsedSeasonsKey, JSON.stringify({ football: "2024" }));
    const cards = [footballGame("2024-09-06 vs Central"), footballGame("2024-09-13 at North"), footballGame("2024-09-20 vs South")];
    const user = userEvent.setup();
    render(<AddGamesReviewDialog isOpen candidates={cards} actionMessage={null} onClose={() => undefined} />);
    await user.click(screen.getByRole("button", { name: /2024-09-13 at North/ }));
    const typedCard = screen.getByRole("button", { name: /2024-09-13 at North/ }).closest("article") as HTMLElement;
    expect(within(typedCard).getByLabelText("Season")).toHaveValue("2024");

    vi.mocked(readyBlocker).mockClear();
    await user.type(within(typedCard).getByLabelText(label), key);

    const drawn = drawnCards();
    expect(drawn.get(cards[1]!.id)).toBeGreaterThan(0);
    expect([...drawn.keys()]).toEqual([cards[1]!.id]);
  });
});

describe("Add Game(s) Review opening cards", () => {
  const cards = [footballGame("2024-09-06 vs Central"), footballGame("2024-09-13 at North"), footballGame("2024-09-20 vs South")];
  const summary = (name: RegExp) => screen.getByRole("button", { name });

  it("draws only the card opened and the card it closes, and no card for a new notice", async () => {
    const user = userEvent.setup();
    const { rerender } = render(<AddGamesReviewDialog isOpen candidates={cards} actionMessage={null} onClose={() => undefined} />);
    vi.mocked(readyBlocker).mockClear();
    await user.click(summary(/2024-09-13 at North/));
    expect([...drawnCards().keys()]).toEqual([cards[1]!.id]);

    vi.mocked(readyBlocker).mockClear();
    await user.click(summary(/2024-09-20 vs South/));
    expect([...drawnCards().keys()].sort()).toEqual([cards[1]!.id, cards[2]!.id].sort());
    expect(summary(/2024-09-13 at North/)).toHaveAttribute("aria-expanded", "false");

    vi.mocked(readyBlocker).mockClear();
    rerender(
      <AddGamesReviewDialog
        isOpen
        candidates={cards}
        actionMessage={{ key: "add-games-review", tone: "info", message: "Saving reviewed metadata..." }}
        onClose={() => undefined}
      />,
    );
    expect(screen.getByText("Saving reviewed metadata...")).toBeInTheDocument();
    expect(drawnCards().size).toBe(0);
  });
});
