import { beforeEach, describe, expect, it, vi } from "vitest";
import { putGame, settle } from "../review/reviewTestGame";
import { enabledAnglesStorageKey } from "./constants";
import { createTestPlayer, oneAngleFiles, openTestPlayer, playerTestHooks, testFolder, twoAngleFiles, type TestPlayer } from "./playerTesting";

let p: TestPlayer;
const warn = playerTestHooks(() => p);

const state = () => p.player.getSnapshot();
const selectedRowId = () => p.t.review.getSnapshot().selectedRowId;

async function openGame(files: readonly string[], options: Parameters<typeof createTestPlayer>[0] = {}) {
  p = await openTestPlayer(files, options);
}

describe("loading the selected clip", () => {
  it("plays the first row's first angle at once, and another angle of the row from its beginning", async () => {
    await openGame(twoAngleFiles(2));
    expect(p.selected()).toEqual({ rowId: "clip-1", angle: "Wide", path: `${testFolder}/Wide - Clip 001.mp4` });
    expect(p.video.calls).toEqual(["load", "play@0x1"]);
    expect(state()).toMatchObject({ isPlaying: true, playbackStatus: "Playing" });
    p.video.loadMetadata(10);
    p.video.reach(6);
    p.t.review.selectRowForPlayback("clip-1", false);
    p.player.reviewPlayback.setSelectedAngle!("Tight");
    p.render();
    // Same row, another angle: reloaded, and the time is not carried over.
    expect(p.video.calls.slice(-2)).toEqual(["load", "play@0x1"]);
    expect(p.player.selection().url).toBe(`asset:${testFolder}/Tight - Clip 001.mp4`);
  });

  it("loads the selected clip again into a panel that was mounted anew", async () => {
    await openGame(oneAngleFiles(2));
    const calls = p.video.calls.length;
    p.render();
    expect(p.video.calls.length).toBe(calls);
    p.player.attachElements({ video: () => p.video as unknown as HTMLVideoElement, frame: () => null });
    p.render();
    expect(p.video.calls.slice(calls)).toEqual(["load", "play@0x1"]);
  });

  it("empties the element and clears the marks when an unmatched row is selected", async () => {
    await openGame(oneAngleFiles(2), {});
    p.video.loadMetadata(20);
    p.video.reach(3);
    p.player.markVirtualClipIn();
    expect(state().virtualClipMarkIn).toBe(3);
    p.t.review.selectRowForPlayback("metadata-9", false);
    p.render();
    expect(p.player.selection().url).toBe("");
    expect(p.video.calls.slice(-2)).toEqual(["pause", "load"]);
    expect(state()).toMatchObject({ isPlaying: false, playbackStatus: "Paused", virtualClipMarkIn: null, videoCurrentTime: 0 });
  });

  it("shows why a path gave no URL and never hands the path itself to the element", async () => {
    await openGame(oneAngleFiles(1), {
      convertFileSrc: () => {
        throw new Error("Local files can only be played inside Velic Zizi.");
      },
    });
    expect(p.player.selection()).toMatchObject({ url: "", selectedClipPath: `${testFolder}/Clip 001.mp4` });
    expect(state().videoError).toBe("Local files can only be played inside Velic Zizi.");
    expect(p.video.calls).toEqual(["pause", "load"]);
  });

  it("reports a refused start with its message and the console warning", async () => {
    p = createTestPlayer();
    p.video.refusal = new Error("play() can only be initiated by a user gesture.");
    await p.open(testFolder, oneAngleFiles(1));
    await settle();
    expect(state()).toMatchObject({ isPlaying: false, playbackStatus: "Paused", videoError: "play() can only be initiated by a user gesture." });
    expect(warn).toHaveBeenCalledWith("Video playback error", {
      message: "play() can only be initiated by a user gesture.",
      rawClipPath: `${testFolder}/Clip 001.mp4`,
      convertedVideoSrc: `asset:${testFolder}/Clip 001.mp4`,
    });
    p.video.refusal = "blocked";
    p.player.togglePlayback();
    await settle();
    expect(state().videoError).toBe("Video playback was blocked or failed.");
  });

  it("shows a media error by its code and warns with the paths", async () => {
    await openGame(oneAngleFiles(1));
    p.video.error = { code: 3 };
    p.player.handleVideoError();
    expect(state()).toMatchObject({ isPlaying: false, playbackStatus: "Paused", videoError: "Video decode error. The MP4 codec may not be supported." });
    expect(warn).toHaveBeenCalledWith("Video load error", expect.objectContaining({ rawClipPath: `${testFolder}/Clip 001.mp4` }));
  });
});

describe("the start position of a newly loaded source", () => {
  const otherGame = "/film/Other Game";

  /** A game of a source video and two clips, with a virtual row of 100 s to 130 s of the video, left for the first clip. */
  async function openWithSavedVirtualRow(): Promise<string> {
    await openGame(["Game Film.mp4", ...oneAngleFiles(2)]);
    p.t.review.selectRow(p.t.review.rowSets().rows.find((row) => row.rowKind === "sourceVideo")!);
    p.render();
    p.video.loadMetadata(3600);
    p.video.reach(100);
    p.player.markVirtualClipIn();
    p.video.reach(130);
    p.player.markVirtualClipOut();
    await p.player.saveVirtualClip();
    p.render();
    const virtualId = selectedRowId();
    p.t.review.selectRow(p.row("clip-1"));
    p.render();
    p.video.loadMetadata(20);
    return virtualId;
  }

  // Each case: what selects the new source, its duration, and where it must start.
  it.each<[string, () => Promise<void>, number, number]>([
    [
      "a saved virtual row selected by a click",
      async () => {
        const virtualId = await openWithSavedVirtualRow();
        p.t.review.selectRow(p.row(virtualId));
      },
      3600,
      100,
    ],
    [
      "a saved virtual row reached by a Right tap from the row before it",
      async () => {
        const virtualId = await openWithSavedVirtualRow();
        const rows = p.t.review.rowSets().navigationRows.map((row) => row.id);
        p.t.review.selectRow(p.row(rows[rows.indexOf(virtualId) - 1]!));
        p.render();
        p.video.loadMetadata(20);
        p.player.navigateRow(1);
        expect(selectedRowId()).toBe(virtualId);
      },
      3600,
      100,
    ],
    [
      "the rest of a +30 s jump carried into the next row",
      async () => {
        await openGame(oneAngleFiles(3));
        p.video.loadMetadata(25);
        p.video.reach(20);
        p.player.jumpBySeconds(30);
      },
      40,
      25,
    ],
    [
      "a playlist item's time in the open game",
      async () => {
        await openGame(oneAngleFiles(3));
        p.video.loadMetadata(25);
        p.player.setPendingTimeSeek({ rowId: "clip-3", position: "from-end", seconds: 5 });
        p.t.review.selectRowForPlayback("clip-3", true);
      },
      20,
      15,
    ],
    [
      "the time of a playlist item whose game is opened for it",
      async () => {
        await openGame(oneAngleFiles(1));
        p.video.loadMetadata(25);
        putGame(p.t.fs, otherGame, oneAngleFiles(3));
        const opened = await p.t.review.openGame(otherGame, {
          preferredRowId: "clip-2",
          sourcePlayback: { isCurrent: () => true, options: { timeSeek: { position: "absolute", seconds: 12 } } },
        });
        expect(opened).toBe(true);
      },
      30,
      12,
    ],
  ])("%s: the position is set once the metadata is there, and playback starts after it", async (_name, select, duration, start) => {
    await select();
    const mark = p.video.timeline.length;
    p.render();
    // Loaded, and neither moved nor started while it knows nothing of its media.
    expect(p.video.timeline.slice(mark)).toEqual(["load"]);
    p.video.loadMetadata(duration);
    expect(p.video.timeline.slice(mark)).toEqual(["load", "metadata", `seek@${start} r1`, `play@${start}`]);
    expect(state()).toMatchObject({ isPlaying: true, playbackStatus: "Playing" });
  });

  it("loads a source whose playback stands still again, and goes on from where it stood at its rate", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    const virtualId = await openWithSavedVirtualRow();
    p.t.review.selectRow(p.row(virtualId));
    p.render();
    p.video.loadMetadata(3600);
    p.video.readyState = 4;
    p.video.playbackRate = 3;
    p.video.reach(112.5);
    const mark = p.video.timeline.length;
    vi.advanceTimersByTime(3000);
    expect(p.video.timeline.slice(mark)).toEqual([]);
    vi.advanceTimersByTime(1000);
    expect(p.video.timeline.slice(mark)).toEqual(["load"]);
    expect(warn).toHaveBeenCalledWith("Playback stood still; the clip is loaded again at its time", {
      time: 112.5,
      convertedVideoSrc: `asset:${testFolder}/Game Film.mp4`,
    });
    // A loaded element plays at rate 1 again; the range's start is not where it goes on.
    p.video.playbackRate = 1;
    p.video.loadMetadata(3600);
    expect(p.video.timeline.slice(mark)).toEqual(["load", "metadata", "seek@112.5 r1", "play@112.5"]);
    expect(p.video.calls.at(-1)).toBe("play@112.5x3");
    expect(state()).toMatchObject({ isPlaying: true, playbackStatus: "Playing" });

    // Playback that moves, or a pause, is left alone.
    p.video.readyState = 4;
    for (const time of [113, 114, 115, 116, 117]) {
      p.video.reach(time);
      vi.advanceTimersByTime(1000);
    }
    p.player.togglePlayback();
    vi.advanceTimersByTime(10_000);
    expect(p.video.timeline.slice(mark).filter((entry) => entry === "load")).toHaveLength(1);
  });

  it("takes back a start nobody asked for right after a pause, and keeps one asked for or one a while later", async () => {
    let now = 1000;
    vi.spyOn(performance, "now").mockImplementation(() => now);
    await openGame(oneAngleFiles(2));
    p.video.loadMetadata(20);
    // What WebKit does when its pipeline reaches playing after the pause was asked for.
    const startByItself = () => {
      p.video.paused = false;
      p.player.handleVideoPlay();
    };
    p.player.togglePlayback();
    now += 300;
    startByItself();
    expect(p.video.paused).toBe(true);
    expect(state()).toMatchObject({ isPlaying: false, playbackStatus: "Paused" });

    p.player.togglePlayback();
    expect(p.video.paused).toBe(false);
    expect(state()).toMatchObject({ isPlaying: true, playbackStatus: "Playing" });

    p.player.togglePlayback();
    now += 1500;
    startByItself();
    expect(p.video.paused).toBe(false);
    expect(state()).toMatchObject({ isPlaying: true, playbackStatus: "Playing" });
  });

  it("plays a source that starts at its beginning at once, and a pause while a position waits keeps it paused", async () => {
    await openGame(oneAngleFiles(3));
    expect(p.video.timeline).toEqual(["load", "play@0"]);
    p.video.loadMetadata(25);
    p.player.setPendingTimeSeek({ rowId: "clip-2", position: "absolute", seconds: 8 });
    p.t.review.selectRowForPlayback("clip-2", true);
    p.render();
    p.player.togglePlayback();
    expect(state()).toMatchObject({ isPlaying: false, playbackStatus: "Paused" });
    p.video.loadMetadata(25);
    expect(p.video.currentTime).toBe(8);
    expect(p.video.paused).toBe(true);
  });
});

describe("root operations", () => {
  it("starts the selected row on a double click and selects another playable row", async () => {
    await openGame(oneAngleFiles(5));
    p.video.pause();
    p.player.playRowOnDoubleClick(p.row("clip-1"));
    expect(p.video.paused).toBe(false);
    p.player.playRowOnDoubleClick(p.row("clip-3"));
    p.render();
    expect(selectedRowId()).toBe("clip-3");
    expect(p.video.calls.slice(-2)).toEqual(["load", "play@0x1"]);
    p.player.playRowOnDoubleClick({ ...p.row("clip-2"), status: "unmatched" });
    expect(selectedRowId()).toBe("clip-3");
  });

  it("mutes the element at once and remembers it", async () => {
    await openGame(oneAngleFiles(1));
    p.player.toggleMute();
    expect(p.video.muted).toBe(true);
    expect(p.storage.getItem("morvane.playerMuted")).toBe("true");
    p.player.toggleLoopCurrentClip();
    expect(p.storage.getItem("morvane.loopCurrentClip")).toBe("true");
  });
});

describe("virtual rows", () => {
  async function openWithVirtualRow() {
    await openGame(["Game Film.mp4"]);
    p.video.loadMetadata(3600);
    p.video.reach(130);
    p.player.markVirtualClipIn();
    p.video.reach(100);
    p.player.markVirtualClipOut();
    await p.player.saveVirtualClip();
    p.render();
  }

  it("plays only the range: it starts at the start, is held there and pauses at its end when nothing follows", async () => {
    await openWithVirtualRow();
    const range = p.player.selection().range;
    expect(range).toEqual({ startSeconds: 100, endSeconds: 130, duration: 30 });
    expect(state().selectedAngle).toBe("Virtual");
    // The range start is set with the metadata, and playback starts from there.
    expect(p.video.calls.at(-1)).toBe("load");
    p.video.loadMetadata(3600);
    expect(p.video.currentTime).toBe(100);
    expect(p.video.calls.at(-1)).toBe("play@100x1");
    p.video.reach(50);
    expect(p.video.currentTime).toBe(100);
    p.video.reach(129.96);
    // Looping off: the source video row comes next in the list, so playback moves on.
    expect(selectedRowId()).toBe(p.t.review.rowSets().navigationRows[0]?.id);
  });

  it("scrubs within the range: the slider's 10 s is the video's 110 s", async () => {
    await openWithVirtualRow();
    p.video.loadMetadata(3600);
    p.player.scrubTo(10);
    expect(p.video.currentTime).toBe(110);
    p.player.scrubTo(45);
    expect(p.video.currentTime).toBe(130);
    p.player.scrubTo(Number.NaN);
    expect(p.video.currentTime).toBe(130);
  });

  it("restarts the range when looping is on", async () => {
    await openWithVirtualRow();
    p.player.toggleLoopCurrentClip();
    p.video.loadMetadata(3600);
    p.video.reach(131);
    expect(p.video.currentTime).toBe(100);
    expect(p.video.calls.at(-1)).toBe("play@100x1");
  });
});

describe("moving between rows", () => {
  it("wraps around the list in Clips mode and enters from the ends when the selected row is not listed", async () => {
    await openGame(oneAngleFiles(5));
    expect(state().navigationMode).toBe("clips");
    p.player.stepClip(-1);
    p.render();
    expect(selectedRowId()).toBe("clip-5");
    p.player.stepClip(1);
    p.render();
    expect(selectedRowId()).toBe("clip-1");
    p.t.review.selectRowForPlayback("metadata-1", false);
    expect(p.player.navigateRow(1)).toBe(true);
    expect(selectedRowId()).toBe("clip-1");
    p.t.review.selectRowForPlayback("metadata-1", false);
    p.player.navigateRow(-1);
    expect(selectedRowId()).toBe("clip-5");
    expect(p.player.navigateRow(1, "first", { allowWrap: false })).toBe(false);
  });

  it("walks a row's enabled angles before the next row in Time mode, and enters the previous row at its last angle", async () => {
    await openGame(twoAngleFiles(2));
    expect(state().navigationMode).toBe("time");
    p.player.stepClip(1);
    p.render();
    expect(p.selected()).toMatchObject({ rowId: "clip-1", angle: "Tight" });
    p.player.stepClip(1);
    p.render();
    expect(p.selected()).toMatchObject({ rowId: "clip-2", angle: "Wide" });
    p.player.stepClip(-1);
    p.render();
    expect(p.selected()).toMatchObject({ rowId: "clip-1", angle: "Tight" });
  });
});

describe("time jumps", () => {
  beforeEach(async () => {
    await openGame(oneAngleFiles(4));
    expect(state().navigationMode).toBe("time");
  });

  it("runs +30 s at 20 s of a 25 s clip into the next row at 25 s, and on through a 10 s clip as 15 s", () => {
    p.video.loadMetadata(25);
    p.video.reach(20);
    expect(p.player.jumpBySeconds(30)).toBe(true);
    p.render();
    expect(selectedRowId()).toBe("clip-2");
    p.video.loadMetadata(10);
    p.render();
    expect(selectedRowId()).toBe("clip-3");
    p.video.loadMetadata(40);
    expect(p.video.currentTime).toBe(15);
    expect(state().videoCurrentTime).toBe(15);
  });

  it("runs -40 s at 5 s into the previous rows, measured from their ends", () => {
    p.t.review.selectRowForPlayback("clip-3", false);
    p.render();
    p.video.loadMetadata(60);
    p.video.reach(5);
    p.player.jumpBySeconds(-40);
    p.render();
    expect(selectedRowId()).toBe("clip-2");
    p.video.loadMetadata(30);
    p.render();
    expect(selectedRowId()).toBe("clip-1");
    p.video.loadMetadata(50);
    expect(p.video.currentTime).toBe(45);
  });

  it("never wraps: the last clip's end and the first clip's start hold the jump", () => {
    p.video.loadMetadata(25);
    p.video.reach(20);
    p.player.jumpBySeconds(-40);
    expect(p.video.currentTime).toBe(0);
    expect(selectedRowId()).toBe("clip-1");
    p.t.review.selectRowForPlayback("clip-4", false);
    p.render();
    p.video.loadMetadata(25);
    p.video.reach(20);
    p.player.jumpBySeconds(30);
    expect(p.video.currentTime).toBe(25);
    expect(selectedRowId()).toBe("clip-4");
  });

  it("moves only within the clip while its duration is not known", () => {
    p.video.currentTime = 5;
    p.player.jumpBySeconds(-40);
    expect(p.video.currentTime).toBe(0);
    p.player.jumpBySeconds(30);
    expect(p.video.currentTime).toBe(30);
    expect(selectedRowId()).toBe("clip-1");
  });
});

describe("the end of a clip", () => {
  it("plays the row's next angle, then the next row, wrapping after the last", async () => {
    await openGame(twoAngleFiles(2));
    const ends: string[] = [];
    for (let step = 0; step < 4; step += 1) {
      p.player.handleClipEnded();
      p.render();
      ends.push(`${p.selected().rowId}:${p.selected().angle}`);
    }
    expect(ends).toEqual(["clip-1:Tight", "clip-2:Wide", "clip-2:Tight", "clip-1:Wide"]);
    expect(state().isPlaying).toBe(true);
  });

  it("stops at the end of a per-game playlist's last row", async () => {
    await openGame(oneAngleFiles(3));
    // A playlist of the first two rows, selected.
    const overlay = p.t.review.getSnapshot().gameOverlay!;
    const playlist = { id: "playlist-a", name: "Reds", createdAt: overlay.updatedAt, updatedAt: overlay.updatedAt, clipIds: ["clip-1", "clip-2"] };
    p.t.review.showPlayerChange({ gameOverlay: { ...overlay, playlists: [playlist] }, activePlaylistId: "playlist-a" });
    p.t.review.selectRowForPlayback("clip-2", false);
    p.render();
    p.player.handleClipEnded();
    p.render();
    expect(selectedRowId()).toBe("clip-2");
    expect(state()).toMatchObject({ isPlaying: false, playbackStatus: "Paused" });
  });

  it("loops the row's enabled angles in turn, or restarts a lone angle, while looping is on", async () => {
    await openGame(["Wide - Clip 001.mp4", "Tight - Clip 001.mp4", "Sideline - Clip 001.mp4", "Wide - Clip 002.mp4"]);
    p.player.toggleLoopCurrentClip();
    const angles: string[] = [];
    for (let step = 0; step < 3; step += 1) {
      p.player.handleClipEnded();
      p.render();
      angles.push(p.selected().angle);
    }
    expect(angles).toEqual(["Sideline", "Tight", "Wide"]);
    p.player.navigateRow(1);
    p.render();
    p.video.currentTime = 9;
    p.player.handleClipEnded();
    expect(p.video.calls.at(-1)).toBe("play@0x1");
    expect(selectedRowId()).toBe("clip-2");
  });
});

describe("camera angles", () => {
  it("moves playback off an angle that is switched off, and remembers the choice per game", async () => {
    await openGame(twoAngleFiles(2));
    p.player.toggleAngle("Wide");
    p.render();
    expect(state().enabledAngles).toEqual(["Tight"]);
    expect(p.selected()).toMatchObject({ rowId: "clip-1", angle: "Tight" });
    expect(p.video.calls.slice(-2)).toEqual(["load", "play@0x1"]);
    p.player.toggleAngle("Tight");
    expect(state().enabledAngles).toEqual(["Tight"]);
    expect(JSON.parse(p.storage.getItem(enabledAnglesStorageKey)!)).toEqual({
      "/film/game": { enabledAngles: ["Tight"], detectedAngles: ["Wide", "Tight"] },
    });
  });
});
