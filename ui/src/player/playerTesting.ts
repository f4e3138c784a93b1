// A player over a real review of an in-memory game folder for tests: a video element stand-in
// that records what it is asked and reports the media events the panel would pass on.
import { afterEach, beforeEach, vi, type Mock } from "vitest";
import type { ReviewRow } from "../records/reviewRow";
import { createSubscribers } from "../primitives/subscribers";
import { createTestReview, putGame, settle, type TestReview } from "../review/reviewTestGame";
import { createPlayerController, type PlayerController, type PlaylistPlayback } from "./playerController";
import { playerReviewOf } from "./playerReview";

export class FakeVideo {
  paused = true;
  private time = 0;
  duration = Number.NaN;
  playbackRate = 1;
  muted = false;
  readyState = 0;
  error: { code: number } | null = null;
  /** When set, play() is refused with this value. */
  refusal: unknown = undefined;
  readonly calls: string[] = [];
  /**
   * The calls with the seeks among them and the arrival of metadata, each seek with the ready
   * state it was made in ("seek@100 r1"): what WebKit's player is sensitive to.
   */
  readonly timeline: string[] = [];
  constructor(private readonly player: () => PlayerController) {}
  get currentTime(): number {
    return this.time;
  }
  set currentTime(time: number) {
    this.timeline.push(`seek@${time} r${this.readyState}`);
    this.time = time;
  }
  play(): Promise<void> {
    this.calls.push(`play@${this.currentTime}x${this.playbackRate}`);
    this.timeline.push(`play@${this.currentTime}`);
    if (this.refusal !== undefined) return Promise.reject(this.refusal);
    if (this.paused) {
      this.paused = false;
      this.player().handleVideoPlay();
    }
    return Promise.resolve();
  }
  pause(): void {
    this.calls.push("pause");
    if (!this.paused) {
      this.paused = true;
      this.player().handleVideoPause();
    }
  }
  load(): void {
    this.calls.push("load");
    this.timeline.push("load");
    this.paused = true;
    this.readyState = 0;
    this.duration = Number.NaN;
    this.time = 0;
  }
  removeAttribute(): void {}
  /** The clip's metadata arrives with this duration. */
  loadMetadata(duration: number): void {
    this.duration = duration;
    this.readyState = 1;
    this.timeline.push("metadata");
    this.player().handleVideoLoadedMetadata();
  }
  /** Playback reaches a time. */
  reach(time: number): void {
    this.time = time;
    this.player().handleTimeUpdate();
  }
}

export function memoryStorage(): Storage {
  const entries = new Map<string, string>();
  return {
    get length() {
      return entries.size;
    },
    clear: () => entries.clear(),
    getItem: (key) => entries.get(key) ?? null,
    key: (index) => [...entries.keys()][index] ?? null,
    removeItem: (key) => void entries.delete(key),
    setItem: (key, value) => void entries.set(key, String(value)),
  };
}

export interface TestPlayer {
  t: TestReview;
  player: PlayerController;
  video: FakeVideo;
  storage: Storage;
  snapshot: ReturnType<typeof vi.fn<(reason: string) => Promise<boolean>>>;
  /** What the panel does after a render: its element shows the selected source, so what changed loads. */
  render(): void;
  open(folder: string, files: readonly string[]): Promise<void>;
  row(id: string): ReviewRow;
  selected(): { rowId: string; angle: string; path: string };
}

export const testFolder = "/film/Game";

export function createTestPlayer(
  options: { playlist?: PlaylistPlayback; storage?: Storage; convertFileSrc?: (path: string) => string } = {},
): TestPlayer {
  const storage = options.storage ?? memoryStorage();
  const snapshot = vi.fn(async (_reason: string) => true);
  let review: TestReview | undefined;
  const t = () => review as TestReview;
  // The review is made after the player (it is composed with the player's side): its changes are relayed.
  const reviewChanges = createSubscribers();
  const player = createPlayerController({
    review: playerReviewOf(() => t().review, reviewChanges.subscribe),
    ...(options.playlist ? { playlist: options.playlist } : {}),
    takeAutomaticSnapshot: snapshot,
    convertFileSrc: options.convertFileSrc ?? ((path) => `asset:${path}`),
    storage,
  });
  // The playlists' side as a stand-in: no playlist mode, and the per-game playlist rows as the
  // playlists give them (the playlist's rows in its order).
  review = createTestReview({
    playback: {
      ...player.reviewPlayback,
      leavePlaylistModes: () => undefined,
      isInPlaylistMode: () => false,
      removeCrossGameItem: () => undefined,
      markGameUnavailable: () => undefined,
      gamePlaylistRows: (playlist, rows) => playlist.clipIds.flatMap((id) => rows.filter((row) => row.id === id)),
    },
  });
  review.review.subscribe(reviewChanges.notify);
  const video = new FakeVideo(() => player);
  player.attachElements({ video: () => video as unknown as HTMLVideoElement, frame: () => null });
  const render = () => {
    for (let pass = 0; pass < 2; pass += 1) player.sourceShown(player.selection().url, player.selection().selectedRowId);
  };
  return {
    t: review,
    player,
    video,
    storage,
    snapshot,
    render,
    async open(folder, files) {
      putGame(t().fs, folder, files);
      await t().review.openGame(folder);
      await settle();
      render();
    },
    row(id) {
      const found = t().review.rowSets().rows.find((candidate) => candidate.id === id);
      if (!found) throw new Error(`no row ${id}`);
      return found;
    },
    selected() {
      const current = player.selection();
      return { rowId: current.selectedRowId, angle: player.getSnapshot().selectedAngle, path: current.selectedClipPath };
    },
  };
}

/** Clip file names of a one-angle game with `count` rows. */
export const oneAngleFiles = (count: number) => Array.from({ length: count }, (_, index) => `Clip 00${index + 1}.mp4`);
/** Clip file names of a game with `count` rows in the angles "Wide" and "Tight". */
export const twoAngleFiles = (count: number) =>
  Array.from({ length: count }, (_, index) => [`Wide - Clip 00${index + 1}.mp4`, `Tight - Clip 00${index + 1}.mp4`]).flat();

/** A test player with a game of these files open in `testFolder`. */
export async function openTestPlayer(files: readonly string[], options: Parameters<typeof createTestPlayer>[0] = {}): Promise<TestPlayer> {
  const player = createTestPlayer(options);
  await player.open(testFolder, files);
  return player;
}

/**
 * The hooks every player test file runs: console warnings and errors are caught for each test,
 * and afterwards the timers are real again and the test's game is removed. Returns the mock the
 * warnings go to.
 */
export function playerTestHooks(current: () => TestPlayer | undefined): Mock {
  const warn = vi.fn();
  beforeEach(() => {
    warn.mockReset();
    vi.spyOn(console, "warn").mockImplementation(warn);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
  });
  afterEach(() => {
    vi.useRealTimers();
    current()?.t.uninstall();
    vi.restoreAllMocks();
  });
  return warn;
}
