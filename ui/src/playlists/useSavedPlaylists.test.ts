import { act, renderHook } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { updateClipUserData } from "../data/clipUserData";
import { createWorkspaceSettingsFileStore, type WorkspaceSettingsFileStore } from "../data/workspaceSettingsFile";
import { createLibraryScan } from "../library/scan";
import { errorMessageText } from "../primitives/errors";
import { createGameOverlay, type GameOverlay, type NavigationMode } from "../records/gameData";
import type { SavedPlaylist } from "../records/savedPlaylist";
import { defaultWorkspaceSettings, type WorkspaceSettings } from "../records/workspaceSettings";
import { playlistClipUnavailableText } from "../review/reviewController";
import { createTestReview, putGame, settle, type TestReview } from "../review/reviewTestGame";
import { shellFileSystem } from "../shell/shellPorts";
import { createCrossGameClipIndex, type CrossGameClipIndex, type LiveGame } from "./crossGameClipIndex";
import { favoriteSaveFailedText } from "./crossGameFavorites";
import { alreadyInPlaylistText, deleteSavedPlaylistQuestion } from "./savedPlaylistWrites";
import { createPlaylistMode, type PlaylistMode } from "./playlistMode";
import { useCrossGameClipIndex } from "./useCrossGameClipIndex";
import { useSavedPlaylists, type PlaylistModePlayer } from "./useSavedPlaylists";

const gameA = "/film/Week 2";
const gameB = "/film/Week 10";
const clips = ["Clip 001.mp4", "Clip 002.mp4", "Clip 003.mp4"];
const writeFault = "Permission denied (os error 13)";

let t: TestReview;
let index: CrossGameClipIndex;
let settingsFile: WorkspaceSettingsFileStore;
let playerCalls: string[];
let consoleError: ReturnType<typeof vi.spyOn>;
let playlistMode: PlaylistMode;

const player: PlaylistModePlayer = {
  cancelArrowKeyPresses: () => playerCalls.push("cancelArrowKeyPresses"),
  pause: () => playerCalls.push("pause"),
  setNavigationMode: (mode: NavigationMode, fixed: boolean) => playerCalls.push(`mode ${mode} fixed=${fixed}`),
  setPendingTimeSeek: (seek) => void playerCalls.push(`seek ${seek.rowId} ${seek.seconds}`),
  restartClip: () => playerCalls.push("restartClip"),
  reviewPlayback: { firstAngleOfRow: () => "Wide", lastAngleOfRow: () => "Tight", enabledAngles: () => [], setSelectedAngle: () => undefined },
};

async function putFavorites(folder: string, numbers: number[], change: Partial<GameOverlay> = {}) {
  let overlay: GameOverlay = { ...createGameOverlay(folder), ...change };
  for (const number of numbers) overlay = updateClipUserData(overlay, `clip-${number}`, number, (entry) => ({ ...entry, favorite: true }));
  return t.gameData.saveGameOverlay(overlay);
}

beforeEach(() => {
  t = createTestReview();
  playerCalls = [];
  playlistMode = createPlaylistMode({ review: () => t.review, setNavigationMode: player.setNavigationMode });
  consoleError = vi.spyOn(console, "error").mockImplementation(() => undefined);
  settingsFile = createWorkspaceSettingsFileStore(t.fs.fileSystem);
  const scan = createLibraryScan({ fs: shellFileSystem, readPackage: async () => ({ clips: [], sourceVideos: [] }) });
  index = createCrossGameClipIndex({
    loadGameOverlay: (path) => t.gameData.loadGameOverlay(path),
    scanZiziFolder: (path) => scan.scanZiziFolder(path),
    readBreakdown: async () => {
      throw new Error("no breakdown");
    },
  });
  putGame(t.fs, gameA, clips);
  putGame(t.fs, gameB, clips);
});

afterEach(() => {
  index.dispose();
  t.uninstall();
  consoleError.mockRestore();
});

function renderSaved(initialSettings: WorkspaceSettings | null = defaultWorkspaceSettings()) {
  return renderHook(() => {
    const [settings, setSettings] = useState<WorkspaceSettings | null>(initialSettings);
    const state = t.review.getSnapshot();
    const [live, setLive] = useState<LiveGame | null>(null);
    const snapshot = useCrossGameClipIndex(
      index,
      { favoriteGamePaths: [gameA, gameB], playlists: settings?.globalPlaylists ?? [], libraryGames: null, openGamePath: state.loadedGame.gameFolder },
      live,
    );
    const saved = useSavedPlaylists({
      review: t.review,
      queue: t.queue,
      index,
      indexSnapshot: snapshot,
      gameData: t.gameData,
      workspaceSettings: settings,
      setWorkspaceSettings: setSettings,
      updateWorkspaceSettings: (change) => settingsFile.updateWorkspaceSettings(change),
      takeAutomaticSnapshot: async () => true,
      confirm: (question) => {
        t.confirmQuestions.push(question);
        return t.confirmAnswers.shift() ?? true;
      },
      rememberRecentGame: () => undefined,
      playlistMode,
      player,
      openExport: (sourceId) => playerCalls.push(`export ${sourceId}`),
    });
    return { saved, settings, snapshot, setLive };
  }).result;
}

const state = () => t.review.getSnapshot();
const keys = (items: readonly { gameName: string; clipId: string }[]) => items.map((item) => `${item.gameName} ${item.clipId}`);

describe("playing the Favorites across games", () => {
  it("starts in the open game, opens the next game in the background and leaves with the game's navigation mode", async () => {
    await putFavorites(gameA, [1, 3], { settings: { playbackNavigationMode: "time" } });
    await putFavorites(gameB, [2]);
    const result = renderSaved();
    await act(() => t.review.openGame(gameA).then(() => undefined));
    await act(settle);
    expect(keys(result.current.snapshot.items)).toEqual(["Week 2 clip-1", "Week 2 clip-3", "Week 10 clip-2"]);

    act(() => t.review.selectRowById("clip-3"));
    await act(async () => {
      result.current.saved.openFavorites();
      await settle();
    });
    expect(result.current.saved.workspaceView).toBe("favorites");
    expect(playerCalls.slice(0, 3)).toEqual(["cancelArrowKeyPresses", "pause", "mode clips fixed=true"]);
    expect(result.current.saved.playback.index).toBe(1);
    expect(playerCalls).toContain("restartClip");

    await act(async () => {
      result.current.saved.playback.navigate(1);
      await settle();
    });
    expect(state().loadedGame.gameFolder).toBe(gameB);
    expect(state().selectedRowId).toBe("clip-2");
    expect(result.current.saved.playback.index).toBe(2);
    expect(result.current.saved.selectedKey).toContain("clip-2");

    await act(async () => {
      result.current.saved.playback.navigate(1);
      await settle();
    });
    expect([state().loadedGame.gameFolder, state().selectedRowId]).toEqual([gameA, "clip-1"]);

    act(() => result.current.saved.leavePlaylistModes());
    expect(result.current.saved.workspaceView).toBe("review");
    expect(playerCalls.at(-1)).toBe("mode time fixed=true");
  });

  it("removes a clip that is gone from the open game and says so", async () => {
    await putFavorites(gameA, [2]);
    const result = renderSaved();
    await act(() => t.review.openGame(gameA).then(() => undefined));
    await act(settle);
    t.fs.putFile(`${gameA}/Clip 002.mp4`, "");
    await act(async () => {
      result.current.saved.openFavorites();
      await settle();
    });
    expect(state().selectedRowId).toBe("clip-2");
    // The clip is hidden in the open game meanwhile: the next move to it finds no row.
    await act(() => t.review.removeReviewRow(t.review.rowSets().rows.find((row) => row.id === "clip-2")!));
    await act(async () => {
      await result.current.saved.playback.select({ gamePath: gameA, clipId: "clip-2" });
    });
    expect(state().errorMessage).toBe(playlistClipUnavailableText);
    expect(keys(result.current.snapshot.items)).toEqual([]);
  });
});

describe("favourites of a game that is not open", () => {
  it("writes the mark through the save queue, so a game opened at once reads it", async () => {
    await putFavorites(gameA, [1]);
    await putFavorites(gameB, [1, 2]);
    const result = renderSaved();
    await act(settle);
    t.gate.held = true;
    let saving!: Promise<boolean>;
    act(() => {
      saving = result.current.saved.removeFavorite({ gamePath: gameB, clipId: "clip-1" });
    });
    expect(keys(result.current.snapshot.items)).toEqual(["Week 2 clip-1", "Week 10 clip-2"]);
    const opening = t.review.openGame(gameB);
    t.gate.releaseAll();
    await act(async () => {
      await saving;
      await opening;
    });
    expect(t.review.rowSets().rows.find((row) => row.id === "clip-1")?.userData?.favorite).toBeUndefined();
    expect(t.stored(gameB)?.clips["clip-2"]?.favorite).toBe(true);
  });

  it("never replaces a data file it cannot read: the star comes back with the error text", async () => {
    await putFavorites(gameB, [1, 2]);
    const result = renderSaved();
    await act(settle);
    const before = t.storedText(gameB);
    t.fs.addFault((command, path) => (command === "read_text_file" && path === t.dataFilePath(gameB) ? "Is a directory (os error 21)" : undefined));
    await act(async () => {
      expect(await result.current.saved.removeFavorite({ gamePath: gameB, clipId: "clip-1" })).toBe(false);
    });
    expect(state().errorMessage).toBe(favoriteSaveFailedText);
    expect(keys(result.current.snapshot.items)).toEqual(["Week 10 clip-1", "Week 10 clip-2"]);
    expect(t.storedText(gameB)).toBe(before);
  });
});

describe("saved playlists", () => {
  const failSettingsWrites = () =>
    t.fs.addFault((command, path) => (command === "write_text_file" && path.includes("workspace-settings") ? writeFault : undefined));

  async function saveFromDialog(result: ReturnType<typeof renderSaved>, request: Parameters<ReturnType<typeof useSavedPlaylists>["saveFromDialog"]>[0]) {
    let failure: unknown = null;
    await act(async () => {
      await result.current.saved.saveFromDialog(request).catch((error: unknown) => {
        failure = error;
      });
      await settle();
    });
    return failure === null ? "" : errorMessageText(failure);
  }

  it("creates, fills and refuses a duplicate, and keeps writing after a failed write", async () => {
    await putFavorites(gameA, []);
    const result = renderSaved();
    await act(settle);
    expect(await saveFromDialog(result, { name: "Red zone", playlistId: null, item: { gamePath: gameA, clipId: "clip-1" } })).toBe("");
    expect(result.current.saved.globalPlaylistMessage).toBe("Added to playlist.");
    const id = (result.current.settings?.globalPlaylists[0] as SavedPlaylist).id;
    expect(await saveFromDialog(result, { name: null, playlistId: id, item: { gamePath: "/FILM/week 2/", clipId: "clip-1" } })).toBe(alreadyInPlaylistText);
    const removeFault = failSettingsWrites();
    expect(await saveFromDialog(result, { name: null, playlistId: id, item: { gamePath: gameB, clipId: "clip-2" } })).toBe(writeFault);
    removeFault();
    expect(await saveFromDialog(result, { name: null, playlistId: id, item: { gamePath: gameB, clipId: "clip-3" } })).toBe("");
    const stored = await settingsFile.loadWorkspaceSettings();
    expect(stored.globalPlaylists[0]?.items.map((item) => item.clipId)).toEqual(["clip-1", "clip-3"]);
    expect(result.current.settings?.globalPlaylists[0]?.items).toHaveLength(2);
  });

  it("opens a playlist created empty, and returns to the review when the playlist played is deleted", async () => {
    await putFavorites(gameA, [1]);
    const result = renderSaved();
    await act(() => t.review.openGame(gameA).then(() => undefined));
    await act(settle);
    await saveFromDialog(result, { name: "Scout", playlistId: null, item: null });
    expect([result.current.saved.workspaceView, result.current.saved.globalPlaylistMessage]).toEqual(["playlist", "Playlist saved."]);
    const playlist = result.current.saved.activeSavedPlaylist as SavedPlaylist;
    await act(() => result.current.saved.changeSavedPlaylist(playlist.id, { kind: "add", item: { gamePath: gameA, clipId: "clip-2" } }));
    expect(result.current.saved.savedPlaylistItems.map((item) => [item.clipId, item.unavailable])).toEqual([["clip-2", false]]);

    t.confirmAnswers.push(false);
    await act(() => result.current.saved.deleteSavedPlaylist(playlist));
    expect(result.current.settings?.globalPlaylists).toHaveLength(1);
    await act(() => result.current.saved.deleteSavedPlaylist(playlist));
    expect(t.confirmQuestions[0]).toBe(deleteSavedPlaylistQuestion("Scout"));
    expect(t.confirmQuestions[0]).toBe('Delete playlist "Scout"? Your clips, favorites, notes and film will stay unchanged.');
    expect([result.current.saved.workspaceView, result.current.saved.globalPlaylistMessage]).toEqual(["review", "Playlist deleted."]);
  });

  it("reports a failed change in the status text", async () => {
    const result = renderSaved();
    await saveFromDialog(result, { name: "Scout", playlistId: null, item: null });
    failSettingsWrites();
    const id = result.current.saved.activeGlobalPlaylistId;
    await act(() => result.current.saved.changeSavedPlaylist(id, { kind: "rename", name: "Opponent" }));
    expect(result.current.saved.globalPlaylistMessage).toBe(writeFault);
    await act(() => result.current.saved.changeSavedPlaylist("playlist-gone", { kind: "remove", item: { gamePath: gameA, clipId: "clip-1" } }));
    expect(result.current.saved.globalPlaylistMessage).toBe("This playlist is no longer available.");
  });
});
