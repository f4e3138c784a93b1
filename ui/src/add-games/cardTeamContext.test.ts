import { describe, expect, it } from "vitest";
import { buildAddGameCard, type AddGameCard, type ImportCandidateFolder } from "./cards";
import { applyTeamContextToCandidate } from "./cardTeamContext";

const files = (folder: string, ...names: string[]) => names.map((name) => ({ name, path: `${folder}/${name}` }));

function card(folder: string, names: string[], extra: Partial<ImportCandidateFolder> = {}): AddGameCard {
  return buildAddGameCard({ folderPath: folder, rootPath: "/film", files: files(folder, ...names), ...extra });
}

describe("applyTeamContextToCandidate", () => {
  const base = card("/film/Eastside vs Central", ["Clip 001.mp4"]);

  it("fills only empty details, but takes the team's navigation mode", () => {
    const withSport = { ...base, detectedMetadata: { ...base.detectedMetadata, sportProfileId: "soccer" as const, level: "JV" } };
    const result = applyTeamContextToCandidate(withSport, {
      sportProfileId: "football",
      teamName: " Central ",
      organizationName: "Central Schools",
      localTeamId: "team_central",
      localOrganizationId: "org_central",
      localSeasonId: "season_1",
      seasonLabel: "2024",
      level: "Varsity",
      playbackNavigationMode: "time",
    });
    expect(result.detectedMetadata).toMatchObject({
      sportProfileId: "soccer",
      level: "JV",
      teamName: "Central",
      organizationName: "Central Schools",
      localTeamId: "team_central",
      localSeasonId: "season_1",
      seasonLabel: "2024",
      navigationMode: "time",
      opponent: "Eastside",
      homeAwayNeutral: "away",
      parentEventTitle: "@ Eastside",
    });
  });

  it("keeps the season id away from a card whose season differs", () => {
    const withSeason = { ...base, detectedMetadata: { ...base.detectedMetadata, seasonLabel: "2023" } };
    const result = applyTeamContextToCandidate(withSeason, { localSeasonId: "season_1", seasonLabel: "2024" });
    expect(result.detectedMetadata.localSeasonId).toBeUndefined();
    expect(result.detectedMetadata.seasonLabel).toBe("2023");
  });

  it("places a film that still needs placing by the team's scope", () => {
    const unplaced = card("/film/Monday", ["Clip 001.mp4"]);
    expect(unplaced.detectedMetadata.ziziScope).toBe("needsMetadata");
    const season = applyTeamContextToCandidate(unplaced, { ziziScope: "season", ziziSection: "gameZizi" });
    expect(season.detectedMetadata).toMatchObject({ ziziScope: "season", ziziSection: "seasonCutup" });
    const event = applyTeamContextToCandidate(unplaced, { ziziScope: "event" });
    expect(event.detectedMetadata).toMatchObject({ ziziScope: "event", ziziSection: "gameZizi", parentEventTitle: "Monday" });
  });

  it("returns the card itself when nothing changes, for packages and without defaults", () => {
    expect(applyTeamContextToCandidate(base, undefined)).toBe(base);
    expect(applyTeamContextToCandidate(base, { teamName: "  " })).toBe(base);
    const filled = applyTeamContextToCandidate(base, { teamName: "Northview" });
    expect(applyTeamContextToCandidate(filled, { teamName: "Northview" })).toBe(filled);
    const pkg = card("/film/Pkg", ["Clip 001.mp4"], { portableMetadata: {} });
    expect(applyTeamContextToCandidate(pkg, { teamName: "Eagles" })).toBe(pkg);
  });
});
