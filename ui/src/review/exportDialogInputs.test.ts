import { describe, expect, it } from "vitest";
import { createGameOverlay, type GameOverlay } from "../records/gameData";
import { normalizeWorkspaceSettings } from "../records/workspaceSettings";
import { exportPlaylistOptions, ziziExportSourceOf } from "./exportDialogInputs";

const folder = "/film/2024/Week 3/";
const game = { gameFolder: folder, clips: [], sourceVideos: [] };

function overlayWith(change: Partial<GameOverlay>): GameOverlay {
  return { ...createGameOverlay(folder), ...change };
}

describe("the open film as the Export Zizi dialog takes it", () => {
  it.each([
    ["no game open", { ...game, gameFolder: "" }, overlayWith({}), null],
    ["saved data not loaded", game, null, null],
    ["no display name: the folder's last segment", game, overlayWith({}), "Week 3"],
    ["a blank display name", game, overlayWith({ gameMetadata: { displayName: "  " } }), "Week 3"],
    ["the display name", game, overlayWith({ gameMetadata: { displayName: "North at South" } }), "North at South"],
  ])("%s", (_case, loaded, overlay, name) => {
    const source = ziziExportSourceOf(loaded, overlay, [], null);
    expect(source?.name ?? null).toBe(name);
    if (source) expect(source.overlay).toBe(overlay);
  });

  it("completes the details from the workspace's team once the settings are loaded", () => {
    const settings = normalizeWorkspaceSettings({
      version: 1,
      organizations: [{ localOrganizationId: "org_larkfen", displayName: "Larkfen" }],
      teams: [{ localTeamId: "team_hawks", localOrganizationId: "org_larkfen", displayName: "Hawks" }],
    });
    const overlay = overlayWith({ gameMetadata: { localTeamId: "team_hawks" } });
    expect(ziziExportSourceOf(game, overlay, [], null)?.metadata.ourTeam).toBeUndefined();
    expect(ziziExportSourceOf(game, overlay, [], settings)?.metadata).toMatchObject({ ourTeam: "Hawks", organizationName: "Larkfen" });
  });

  it("offers the saved playlists first, then the game's own as game:<id>", () => {
    const saved = [{ id: "s1", name: "Red zone", items: [], createdAt: "", updatedAt: "" }];
    const overlay = overlayWith({ playlists: [{ id: "p1", name: "Third downs", clipIds: ["clip-2", "clip-1"], createdAt: "", updatedAt: "" }] });
    expect(exportPlaylistOptions(saved, overlay).map(({ kind, id, name }) => [kind, id, name])).toEqual([
      ["global", "s1", "Red zone"],
      ["game", "game:p1", "Third downs"],
    ]);
    expect(exportPlaylistOptions([], overlay)[0]).toMatchObject({ clipIds: ["clip-2", "clip-1"] });
  });
});
