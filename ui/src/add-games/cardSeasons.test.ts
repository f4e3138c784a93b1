import { afterEach, describe, expect, it } from "vitest";
import { buildAddGameCard, type AddGameCard, type ImportCandidateFolder } from "./cards";
import {
  cardSeasonOptions,
  lastUsedSeasonsKey,
  loadLastUsedSeasons,
  prepareCardForReview,
  rememberCardSeason,
  suggestedSeasonForCard,
} from "./cardSeasons";

const files = (folder: string, ...names: string[]) => names.map((name) => ({ name, path: `${folder}/${name}` }));

function card(folder: string, names: string[], extra: Partial<ImportCandidateFolder> = {}): AddGameCard {
  return buildAddGameCard({ folderPath: folder, rootPath: "/film", files: files(folder, ...names), ...extra });
}

describe("seasons of a card", () => {
  afterEach(() => localStorage.clear());
  const lastUsed = new Map([
    ["football", "2023"],
    ["football:eastside", "2022"],
  ]);
  const football = (team: string, date?: string): AddGameCard => {
    const built = card("/film/Game", ["Clip 001.mp4"]);
    return { ...built, detectedMetadata: { ...built.detectedMetadata, sportProfileId: "football", teamName: team, ...(date ? { gameDate: date } : {}) } };
  };

  it("suggests the date's season, else the last-used season of the team, else of the sport", () => {
    expect(suggestedSeasonForCard(football(" Eastside "), "football", lastUsed)).toBe("2022");
    expect(suggestedSeasonForCard(football("Northview"), "football", lastUsed)).toBe("2023");
    expect(suggestedSeasonForCard(football("Eastside", "2019-10-01"), "football", lastUsed)).toBe("2019");
    expect(suggestedSeasonForCard(football("Eastside"), "soccer", new Map())).toBe(String(new Date().getFullYear()));
  });

  it("offers the card's own seasons among the picker's", () => {
    const built = { ...football("Eastside", "2010-10-01"), detectedMetadata: { ...football("Eastside", "2010-10-01").detectedMetadata, seasonLabel: "Spring" } };
    const options = cardSeasonOptions(built, lastUsed, new Date(2024, 2, 1));
    expect(options).toEqual(["2025", "2024", "2023", "2022", "2021", "2020", "2019", "2018", "2017", "2016", "2010", "Spring"]);
  });

  it("prepares a card: inferred season, whole placement, default event title", () => {
    const built = card("/film/Week 2 at North", ["Clip 001.mp4"]);
    const bare = { ...built, detectedMetadata: { ...built.detectedMetadata, ziziScope: undefined, ziziSection: undefined, parentEventTitle: undefined } };
    const prepared = prepareCardForReview(bare, new Map([["generic", "2021"]]));
    expect(prepared.seasonSignal).toBe("inferred");
    expect(prepared.detectedMetadata).toMatchObject({ seasonLabel: "2021", ziziScope: "event", ziziSection: "gameZizi", parentEventTitle: "@ North" });
  });

  it("remembers a season under the sport and the sport and team, and reads only texts back", () => {
    const eastSide = { ...football(" East  Side "), detectedMetadata: { ...football(" East  Side ").detectedMetadata, seasonLabel: " 2024 " } };
    const remembered = rememberCardSeason(eastSide, new Map());
    expect([...remembered]).toEqual([
      ["football", "2024"],
      ["football:east side", "2024"],
    ]);
    expect(JSON.parse(localStorage.getItem(lastUsedSeasonsKey) ?? "")).toEqual({ football: "2024", "football:east side": "2024" });
    // Nothing new to remember: the same map back and nothing written.
    localStorage.removeItem(lastUsedSeasonsKey);
    expect(rememberCardSeason(eastSide, remembered)).toBe(remembered);
    expect(localStorage.getItem(lastUsedSeasonsKey)).toBeNull();
    localStorage.setItem(lastUsedSeasonsKey, '{"football": 2024, "__proto__": "2020", "soccer": "2019"}');
    expect([...loadLastUsedSeasons()]).toEqual([
      ["__proto__", "2020"],
      ["soccer", "2019"],
    ]);
    localStorage.setItem(lastUsedSeasonsKey, "{not json");
    expect(loadLastUsedSeasons().size).toBe(0);
  });
});
