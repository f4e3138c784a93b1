import { describe, expect, it } from "vitest";
import { applyGameMetadataPatch } from "../records/gameMetadata";
import { createGameOverlay } from "../records/gameData";
import {
  formWithCategory,
  formWithDate,
  formWithZiziType,
  levelOptionsListId,
  metadataFromZiziDetailsForm,
  summaryForPath,
  ziziDetailsFormFor,
} from "./ziziDetailsForm";

const film = (path: string, parentSegments: string[] = []) => ({ name: path.split("/").pop() ?? path, path, parentSegments });

describe("ziziDetailsFormFor", () => {
  it("fills a film without saved details from its folder names", () => {
    const form = ziziDetailsFormFor(film("/film/Football 2024/2024-09-06 at Central", ["Football 2024"]), undefined);
    expect(form).toEqual({
      displayName: "2024-09-06 at Central",
      sportProfileId: "football",
      seasonLabel: "2024",
      gameDate: "2024-09-06",
      opponent: "Central",
      ourTeam: "",
      level: "",
      location: "",
      homeAwayNeutral: "away",
      ziziCategory: "game",
      ziziScope: "event",
      ziziSection: "gameZizi",
      parentEventTitle: "@ Central",
      sourceMode: "linked",
      playbackNavigationMode: "",
    });
  });

  it("keeps saved values first and falls back to football and the team defaults", () => {
    const form = ziziDetailsFormFor(
      film("/film/Eastside vs Central"),
      { gameMetadata: { seasonLabel: "2022", gameDate: "2024-09-06", ziziCategory: "cutupScout", location: "Field 2", sourceMode: "copied" }, playbackNavigationMode: "time" },
      { defaultOurTeam: "Central" },
    );
    expect(form).toMatchObject({
      sportProfileId: "football",
      seasonLabel: "2022",
      ourTeam: "Central",
      opponent: "Eastside",
      homeAwayNeutral: "away",
      ziziCategory: "cutupScout",
      ziziScope: "season",
      ziziSection: "seasonScout",
      parentEventTitle: "",
      location: "Field 2",
      sourceMode: "copied",
      playbackNavigationMode: "time",
    });
  });
});

describe("form edits", () => {
  const form = ziziDetailsFormFor(film("/film/Week 1 vs North"), { gameMetadata: { seasonLabel: "2024" } });
  it("fills an empty season from a new date and keeps a chosen one", () => {
    expect(formWithDate(form, "2019-10-01").seasonLabel).toBe("2024");
    expect(formWithDate({ ...form, seasonLabel: "", sportProfileId: "basketball" }, "2019-10-01").seasonLabel).toBe("2019-20");
  });

  it("moves the placement with the category and gives an event its title", () => {
    const practice = formWithCategory(form, "practice");
    expect(practice).toMatchObject({ ziziScope: "season", ziziSection: "practiceZizi", parentEventTitle: "" });
    const back = formWithZiziType(practice, "event:scoutZizi");
    expect(back).toMatchObject({ ziziScope: "event", ziziSection: "scoutZizi", ziziCategory: "practice", parentEventTitle: "vs North" });
    expect(formWithZiziType(form, "nowhere")).toBe(form);
  });
});

describe("metadataFromZiziDetailsForm", () => {
  const previous = {
    displayName: "Old",
    location: "Field 2",
    localTeamId: "team_e",
    localSeasonId: "season_e",
    originalSourcePath: "/old/path",
    activeSourcePath: "/old/path",
    sourceOrigin: "manualAdd" as const,
    parentEventKey: "old key",
  };
  const target = film("/film/Week 1 vs North");
  const form = ziziDetailsFormFor(target, { gameMetadata: previous });

  it("removes blank fields and keeps ids, source paths and origin", () => {
    const patch = metadataFromZiziDetailsForm(previous, target, { ...form, location: "  ", displayName: " " });
    const saved = applyGameMetadataPatch({ ...createGameOverlay(target.path), gameMetadata: previous }, patch).gameMetadata;
    expect(saved).toMatchObject({
      displayName: "Week 1 vs North",
      eventName: "Week 1 vs North",
      localTeamId: "team_e",
      localSeasonId: "season_e",
      originalSourcePath: "/old/path",
      sourceOrigin: "manualAdd",
      opponent: "North",
      parentEventTitle: "vs North",
    });
    expect(saved).not.toHaveProperty("location");
    expect(saved?.parentEventKey).not.toBe("old key");
  });

  it("gives a new film its source paths and holds no event for a season film", () => {
    const patch = metadataFromZiziDetailsForm(undefined, target, formWithCategory(ziziDetailsFormFor(target, undefined), "practice"));
    const saved = applyGameMetadataPatch(createGameOverlay(target.path), patch).gameMetadata;
    expect(saved).toMatchObject({ sourceMode: "linked", originalSourcePath: target.path, activeSourcePath: target.path, sourceOrigin: "archiveAdd", ziziScope: "season" });
    expect(saved).not.toHaveProperty("parentEventTitle");
    expect(saved).not.toHaveProperty("parentEventKey");
  });
});

describe("lookups", () => {
  it("finds a summary by the same path", () => {
    const summaries = new Map([["/Film/A/", { sportProfileId: "soccer" }]]);
    expect(summaryForPath(summaries, "/film/a")).toEqual({ sportProfileId: "soccer" });
    expect(summaryForPath({ "/film/b": 1 }, "/film/a")).toBeUndefined();
  });

  it("names the level list by a hash of the path", () => {
    expect(levelOptionsListId("")).toBe("zizi-details-level-options-0");
    expect(levelOptionsListId("ab")).toBe(`zizi-details-level-options-${(97 * 31 + 98).toString(36)}`);
    expect(levelOptionsListId("/a/very/long/path/that/overflows/the/hash")).toMatch(/^zizi-details-level-options-[0-9a-z]+$/);
  });
});
