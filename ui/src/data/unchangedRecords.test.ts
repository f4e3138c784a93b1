// Updates that change nothing hand back the very record they were given, so callers can skip a write.
import { describe, expect, it } from "vitest";
import { defaultWorkspaceSettings, normalizeWorkspaceSettings } from "../records/workspaceSettings";
import { normalizeGameOverlay, updateOverlaySettings, type GameOverlay } from "../records/gameData";
import {
  addClipToGamePlaylist,
  deleteGamePlaylist,
  deleteVirtualClip,
  hidePhysicalClip,
  moveClipInGamePlaylist,
  removeClipFromGamePlaylist,
  renameGamePlaylist,
  unhideAllClips,
  unhideClip,
  updateClipUserData,
} from "./clipUserData";
import { setActiveTeam } from "./organizations";

const overlay: GameOverlay = normalizeGameOverlay(
  {
    gameFolderPath: "/film/g",
    updatedAt: "2024-01-01T00:00:00.000Z",
    clips: { "clip-1": { clipNumber: 1, notes: "Watch the guard", tags: ["blitz"] } },
    settings: { playbackNavigationMode: "clips", sportProfileId: "soccer", hiddenClipIds: ["clip-4"] },
    playlists: [{ id: "p1", name: "Red zone", createdAt: "2024-01-01T00:00:00.000Z", clipIds: ["clip-1", "clip-2"] }],
  },
  "/film/g",
);
const settings = normalizeWorkspaceSettings(defaultWorkspaceSettings());
const nothingHidden = unhideAllClips(overlay);

describe("an update that changes nothing", () => {
  it.each<[string, () => unknown, unknown]>([
    ["game settings: the same navigation mode", () => updateOverlaySettings(overlay, (current) => ({ ...current, playbackNavigationMode: "clips" })), overlay],
    ["game settings: the same sport", () => updateOverlaySettings(overlay, (current) => ({ ...current, sportProfileId: "soccer" })), overlay],
    ["game settings: an unknown member dropped again", () => updateOverlaySettings(overlay, (current) => ({ ...current, speed: 2 })), overlay],
    ["clip data: the same notes", () => updateClipUserData(overlay, "clip-1", 1, (entry) => ({ ...entry, notes: "Watch the guard" })), overlay],
    ["clip data: an empty entry for a clip without one", () => updateClipUserData(overlay, "clip-3", 3, (entry) => entry), overlay],
    ["clip data: no favourite for a clip without an entry", () => updateClipUserData(overlay, "clip-3", 3, (entry) => ({ ...entry, favorite: false })), overlay],
    ["hidden clips: hiding a hidden clip that no playlist holds", () => hidePhysicalClip(overlay, "clip-4"), overlay],
    ["hidden clips: showing a clip that is shown", () => unhideClip(overlay, "clip-1"), overlay],
    ["hidden clips: showing all with none hidden", () => unhideAllClips(nothingHidden), nothingHidden],
    ["virtual clips: deleting one that is gone", () => deleteVirtualClip(overlay, "virtual-gone"), overlay],
    ["game playlists: deleting one that is gone", () => deleteGamePlaylist(overlay, "gone"), overlay],
    ["game playlists: the same name", () => renameGamePlaylist(overlay, "p1", " Red zone ").overlay, overlay],
    ["game playlists: adding a clip it holds", () => addClipToGamePlaylist(overlay, "p1", "clip-2").overlay, overlay],
    ["game playlists: removing a clip it lacks", () => removeClipFromGamePlaylist(overlay, "p1", "clip-9").overlay, overlay],
    ["game playlists: moving the first clip up", () => moveClipInGamePlaylist(overlay, "p1", "clip-1", -1).overlay, overlay],
    ["workspace settings: making a team active that is no team", () => setActiveTeam(settings, {}), settings],
  ])("%s", (_name, update, expected) => {
    expect(update()).toBe(expected);
  });

  it("still makes a new record, with a new save time, when something changes", () => {
    const changed = updateOverlaySettings(overlay, (current) => ({ ...current, playbackNavigationMode: "time" }));
    expect(changed).not.toBe(overlay);
    expect(changed.settings.playbackNavigationMode).toBe("time");
    const noted = updateClipUserData(overlay, "clip-1", 1, (entry) => ({ ...entry, notes: "Watch the tackle" }));
    expect(noted.clips["clip-1"]?.notes).toBe("Watch the tackle");
    expect(hidePhysicalClip(overlay, "clip-2").playlists[0]?.clipIds).toEqual(["clip-1"]);
    expect(deleteGamePlaylist(overlay, "p1").playlists).toEqual([]);
  });
});
