import { describe, expect, it, vi } from "vitest";
import * as organizations from "../data/organizations";
import { normalizeWorkspaceSettings } from "../records/workspaceSettings";
import { buildAddGameCard, type AddGameCard } from "./cards";
import { candidateResolver, resolveCandidateTeamAndSeason } from "./candidateTeams";

// Counts the workspace look-ups, keeping the real ones.
vi.mock("../data/organizations", async (importOriginal) => {
  const actual = await importOriginal<typeof import("../data/organizations")>();
  return { ...actual, importDefaultsForTeam: vi.fn(actual.importDefaultsForTeam), activeTeam: vi.fn(actual.activeTeam) };
});

const team = (id: string, name: string) => ({ localTeamId: id, localOrganizationId: "org_lincoln", displayName: name, sportProfileId: "football" });
const settings = normalizeWorkspaceSettings({
  localOrganizationId: "org_lincoln",
  organizations: [{ localOrganizationId: "org_lincoln", displayName: "Lincoln" }],
  teams: [team("team_eagles", "Eagles"), team("team_hawks", "Hawks"), team("team_owls", "Owls")],
  activeTeamId: "team_owls",
  seasons: [{ localSeasonId: "season_e2024", teamId: "team_eagles", seasonLabel: "2024" }],
});

function card(folder: string): AddGameCard {
  return buildAddGameCard({ folderPath: `/film/${folder}`, rootPath: "/film", files: [{ name: "Clip 001.mp4", path: `/film/${folder}/Clip 001.mp4` }] });
}

// Cards naming each team, none, and a team the workspace lacks; saved details on one of them.
const pick: Array<[AddGameCard, { seasonLabel: string } | null]> = [
  [card("2024/Eagles vs Lions"), null],
  [card("2024/Hawks vs Bears"), null],
  [card("2024/Eagles at Rams"), { seasonLabel: "2023" }],
  [card("Monday"), null],
  [card("Tuesday"), null],
  [card("2024/Hawks vs Lions"), null],
  [card("2024/Eagles vs Bears"), null],
];

describe("candidateResolver", () => {
  it("resolves every card of a pick as alone, looking the workspace up once per team", () => {
    const alone = pick.map(([given, saved]) => resolveCandidateTeamAndSeason(given, settings, saved));
    const defaults = vi.mocked(organizations.importDefaultsForTeam);
    const active = vi.mocked(organizations.activeTeam);
    defaults.mockClear();
    active.mockClear();

    const resolve = candidateResolver(settings);
    const shared = pick.map(([given, saved]) => resolve(given, saved));

    expect(shared).toEqual(alone);
    expect(shared.map((resolved) => resolved.detectedMetadata.localTeamId)).toEqual([
      "team_eagles",
      "team_hawks",
      "team_eagles",
      "team_owls",
      "team_owls",
      "team_hawks",
      "team_eagles",
    ]);
    // Eagles, Hawks and the active Owls: one look-up each, however many cards name them.
    expect(defaults).toHaveBeenCalledTimes(3);
    expect(active).toHaveBeenCalledTimes(1);
  });
});
