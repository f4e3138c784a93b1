import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { AddGamesReviewDialog } from "./AddGamesReviewDialog";
import { buildAddGameCard, type AddGameCard } from "./cards";
import { lastUsedSeasonsKey } from "./cardSeasons";

function card(folder: string, names: string[], change: (built: AddGameCard) => AddGameCard = (built) => built): AddGameCard {
  const folderPath = `/film/${folder}`;
  return change(buildAddGameCard({ folderPath, rootPath: "/film", files: names.map((name) => ({ name, path: `${folderPath}/${name}` })) }));
}

const footballGame = (folder: string, extra: string[] = []) =>
  card(`Football/${folder}`, ["Clip 001.mp4", "Clip 002.mp4", ...extra]);

function renderDialog(candidates: AddGameCard[], props: Partial<Parameters<typeof AddGamesReviewDialog>[0]> = {}) {
  const onAddReadyGames = vi.fn();
  const onClose = vi.fn();
  const view = render(
    <AddGamesReviewDialog isOpen candidates={candidates} actionMessage={null} onClose={onClose} onAddReadyGames={onAddReadyGames} {...props} />,
  );
  return { ...view, onAddReadyGames, onClose, user: userEvent.setup() };
}

const cardOf = (title: string) => screen.getByRole("button", { name: new RegExp(title) }).closest("article") as HTMLElement;
const summaryText = () => screen.getByRole("status").textContent;

afterEach(() => localStorage.clear());

describe("Add Game(s) Review", () => {
  it("opens a single card expanded, with the promise, the tour target and no multi-folder notes", () => {
    renderDialog([footballGame("2024-09-06 vs Central", ["Plays.csv"])]);
    const dialog = screen.getByRole("dialog", { name: "Add Game(s) Review" });
    expect(dialog).toHaveAttribute("data-tour-id", "add-games-review");
    expect(within(dialog).getByText("Velic Zizi links to your source files and does not move, rename, or delete them.")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: /2024-09-06 vs Central/ })).toHaveAttribute("aria-expanded", "true");
    expect(screen.queryByText(/found videos across multiple folders/)).toBeNull();
    expect(screen.getByLabelText("Game/Event Title")).toHaveValue("vs Central");
    expect(summaryText()).toBe("1 detected1 ready0 excluded");
    expect(screen.getByText("Review detected film folders before adding. Source files stay where they are.")).toBeInTheDocument();
  });

  it("starts several cards collapsed and keeps at most one open", async () => {
    const { user } = renderDialog([footballGame("Week 1 vs North"), footballGame("Week 2 vs South"), card("John Smith", ["a.mp4"])]);
    expect(screen.getByText("Velic Zizi found videos across multiple folders. Review each card before adding.")).toBeInTheDocument();
    expect(
      screen.getByText("Some folders look like teaching, clinic, presentation, or cutup video. Content Type helps organize film."),
    ).toBeInTheDocument();
    const first = screen.getByRole("button", { name: /Week 1 vs North/ });
    const second = screen.getByRole("button", { name: /Week 2 vs South/ });
    expect(first).toHaveAttribute("aria-expanded", "false");
    await user.click(first);
    expect(first).toHaveAttribute("aria-expanded", "true");
    await user.click(second);
    expect(first).toHaveAttribute("aria-expanded", "false");
    expect(second).toHaveAttribute("aria-expanded", "true");
    await user.click(second);
    expect(second).toHaveAttribute("aria-expanded", "false");
  });

  it("counts ready cards in the button and the footer, and hands over the ready cards as edited", async () => {
    const { user, onAddReadyGames } = renderDialog([
      footballGame("Week 1 vs North"),
      footballGame("Week 2 vs South"),
      card("Mixed", ["Clip 001.mp4", "Whole.mp4"]),
    ]);
    expect(screen.getByRole("button", { name: "Add 2 Ready Zizi" })).toBeEnabled();
    expect(screen.getByText(/Only Ready cards will be added; the rest stay unchanged\./)).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: /Week 2 vs South/ }));
    await user.click(within(cardOf("Week 2 vs South")).getByRole("button", { name: "Exclude" }));
    expect(summaryText()).toBe("3 detected1 ready1 excluded");
    expect(within(cardOf("Week 2 vs South")).getByRole("checkbox", { name: "Mark Ready" })).toBeDisabled();
    expect(within(cardOf("Week 2 vs South")).getByText("Excluded. It will not be added.")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: /Week 1 vs North/ }));
    await user.clear(within(cardOf("Week 1 vs North")).getByLabelText("Display Name"));
    await user.type(within(cardOf("Week 1 vs North")).getByLabelText("Display Name"), "Opener");
    await user.click(screen.getByRole("button", { name: "Add Ready Zizi" }));
    const [ready, all] = onAddReadyGames.mock.calls[0] as [AddGameCard[], AddGameCard[]];
    expect(ready.map((entry) => entry.detectedMetadata.displayName)).toEqual(["Opener"]);
    expect(all).toHaveLength(3);
    await user.click(screen.getByRole("button", { name: /Week 2 vs South/ }));
    await user.click(within(cardOf("Week 2 vs South")).getByRole("button", { name: "Include" }));
    expect(screen.getByRole("button", { name: "Add 2 Ready Zizi" })).toBeInTheDocument();
  });

  it("marks a card without a sport Ready, and Needs Review once unchecked", async () => {
    const { user } = renderDialog([card("Week 1 vs North", ["Clip 001.mp4"])]);
    const checkbox = screen.getByRole("checkbox", { name: "Mark Ready" });
    expect(checkbox).toBeChecked();
    const badges = screen.getByLabelText("Candidate status");
    expect(within(badges).getByText("Ready")).toBeInTheDocument();
    await user.click(checkbox);
    expect(within(badges).getByText("Needs Review")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Add Ready Zizi" })).toBeDisabled();
    await user.click(checkbox);
    expect(within(badges).getByText("Ready")).toBeInTheDocument();
  });

  it("blocks a card with two breakdowns until one is chosen", async () => {
    const { user } = renderDialog([footballGame("Week 1 vs North", ["a.csv", "b.xlsx"])]);
    const blocker = "Choose one breakdown file before marking Ready.";
    expect(screen.getAllByText(blocker)).toHaveLength(2);
    const checkbox = screen.getByRole("checkbox", { name: "Mark Ready" });
    expect(checkbox).toBeDisabled();
    await user.selectOptions(screen.getByLabelText("Choose breakdown"), "b.xlsx");
    expect(screen.queryByText(blocker)).toBeNull();
    await user.click(checkbox);
    expect(screen.getByText("Ready to add.")).toBeInTheDocument();
    await user.selectOptions(screen.getByLabelText("Choose breakdown"), "Choose during review");
    expect(checkbox).toBeChecked();
    expect(screen.getByRole("button", { name: "Add Ready Zizi" })).toBeDisabled();
  });

  it("keeps a trusted season fixed", () => {
    const built = footballGame("Week 1 vs North");
    renderDialog([{ ...built, trustedSeasonLabel: "2023", detectedMetadata: { ...built.detectedMetadata, seasonLabel: "2023" } }]);
    expect(screen.getByLabelText("Season")).toBeDisabled();
    expect(screen.getByText("Season from saved film or imported package.")).toBeInTheDocument();
  });

  it("lets the event title follow the opponent until the user types one", async () => {
    const { user } = renderDialog([footballGame("Week 1 vs North")]);
    const title = screen.getByLabelText("Game/Event Title");
    const opponent = screen.getByLabelText("Opponent/Event");
    await user.clear(opponent);
    await user.type(opponent, "Lincoln");
    expect(title).toHaveValue("vs Lincoln");
    await user.selectOptions(screen.getByLabelText("Home/Away/Neutral"), "Away");
    expect(title).toHaveValue("@ Lincoln");
    await user.clear(title);
    await user.type(title, "Homecoming");
    await user.clear(opponent);
    await user.type(opponent, "West");
    expect(title).toHaveValue("Homecoming");
  });

  it("remembers a chosen season for the sport and team and offers it to a later pick", async () => {
    const { user, unmount } = renderDialog([footballGame("Week 1 vs North")]);
    await user.type(screen.getByLabelText("Our Team"), "Eagles");
    await user.selectOptions(screen.getByLabelText("Season"), "Custom...");
    const custom = screen.getByRole("textbox", { name: "Custom season" });
    await user.clear(custom);
    await user.type(custom, "2011");
    expect(screen.getByText("Season selected for this film.")).toBeInTheDocument();
    expect(JSON.parse(localStorage.getItem(lastUsedSeasonsKey) ?? "{}")).toMatchObject({ football: "2011", "football:eagles": "2011" });
    unmount();
    const later = footballGame("Week 5 vs East");
    renderDialog([{ ...later, detectedMetadata: { ...later.detectedMetadata, teamName: "Eagles", seasonLabel: undefined } }]);
    expect(screen.getByLabelText("Season")).toHaveValue("2011");
  });

  it("stores nothing while the team is typed, and the season under the whole team name once the card is added", async () => {
    const { user, onClose, onAddReadyGames } = renderDialog([footballGame("Week 1 vs North")]);
    const season = (screen.getByLabelText("Season") as HTMLSelectElement).value;
    await user.type(screen.getByLabelText("Our Team"), "West");
    expect(localStorage.getItem(lastUsedSeasonsKey)).toBeNull();
    await user.click(screen.getByRole("button", { name: "Cancel" }));
    expect(onClose).toHaveBeenCalled();
    expect(localStorage.getItem(lastUsedSeasonsKey)).toBeNull();

    await user.click(screen.getByRole("button", { name: "Add Ready Zizi" }));
    expect(onAddReadyGames).toHaveBeenCalledTimes(1);
    expect(JSON.parse(localStorage.getItem(lastUsedSeasonsKey) ?? "{}")).toEqual({ football: season, "football:west": season });
  });

  it("shows a known film as saved and never as in a library root", () => {
    renderDialog([footballGame("Week 1 vs North"), footballGame("Week 2 vs South")], {
      existingGamePaths: ["/FILM/Football/Week 1 vs North/"],
      existingLibraryRoots: ["/film"],
    });
    const known = within(cardOf("Week 1 vs North")).getByLabelText("Candidate status");
    expect(within(known).getByText("Saved Metadata Found")).toBeInTheDocument();
    expect(within(known).queryByText("In Library Root")).toBeNull();
    expect(within(within(cardOf("Week 2 vs South")).getByLabelText("Candidate status")).getByText("In Library Root")).toBeInTheDocument();
  });

  it("keeps the edits when a notice arrives and closes by Cancel, Close and the backdrop", async () => {
    const candidates = [footballGame("Week 1 vs North")];
    const { user, rerender, onClose } = renderDialog(candidates);
    await user.type(screen.getByLabelText("Location"), "Field 2");
    rerender(
      <AddGamesReviewDialog
        isOpen
        candidates={candidates}
        actionMessage={{ key: "add-games-review", tone: "warning", message: "Could not save." }}
        onClose={onClose}
      />,
    );
    expect(screen.getByLabelText("Location")).toHaveValue("Field 2");
    expect(screen.getByRole("alert")).toHaveTextContent("Could not save.");
    await user.click(screen.getByRole("button", { name: "Cancel" }));
    await user.click(screen.getByRole("button", { name: "Close Add Game review" }));
    await user.pointer({ keys: "[MouseLeft]", target: document.querySelector(".add-games-review-backdrop") as Element });
    expect(onClose).toHaveBeenCalledTimes(3);
  });
});
