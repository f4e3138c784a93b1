import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { limitRefusals } from "../breakdown/breakdownLimits";
import { FakeWorker } from "../breakdown/testing/fakeSpreadsheetWorker";
import { breakdownReadErrorText, readBreakdownFile, type BreakdownFileSource } from "./breakdownLoading";
import { createTestReview, deferred, putGame, settle, type TestReview } from "./reviewTestGame";

const game = "/film/Game A";
const clips = ["Clip 001.mp4", "Clip 002.mp4"];

/** Breakdown files whose range reads can be held, answered by the real reader in a stand-in worker. */
function heldFiles(files: Record<string, string>) {
  const held = new Map<string, ReturnType<typeof deferred<void>>>();
  const reads: string[] = [];
  const source: BreakdownFileSource = {
    async stat(path) {
      return { isFile: true, size: new TextEncoder().encode(files[path] ?? "").length };
    },
    async readFileRange(path, offset, length) {
      reads.push(path);
      await held.get(path)?.promise;
      return new TextEncoder().encode(files[path] ?? "").slice(offset, offset + length);
    },
  };
  const hold = (path: string) => {
    const gate = deferred<void>();
    held.set(path, gate);
    return () => gate.resolve();
  };
  return { source, reads, hold };
}

let t: TestReview;
let consoleError: ReturnType<typeof vi.spyOn>;
let files: ReturnType<typeof heldFiles>;

beforeEach(() => {
  FakeWorker.created = [];
  FakeWorker.failToLoad = false;
  FakeWorker.silent = false;
  vi.stubGlobal("Worker", FakeWorker);
  files = heldFiles({
    [`${game}/first.csv`]: "PLAY #,ODK\n1,O\n2,D\n",
    [`${game}/second.csv`]: "PLAY #,ODK\n1,K\n2,K\n",
    [`${game}/wide.csv`]: `PLAY #,${"X,".repeat(1_000)}\n1\n`,
  });
  t = createTestReview({ readBreakdownFile: (path, signal) => readBreakdownFile(path, files.source, signal) });
  consoleError = vi.spyOn(console, "error").mockImplementation(() => undefined);
  putGame(t.fs, game, clips, ["first.csv", "second.csv", "wide.csv"]);
});

afterEach(() => {
  t.uninstall();
  consoleError.mockRestore();
  vi.unstubAllGlobals();
});

const state = () => t.review.getSnapshot();

describe("a breakdown read ends with the game or the choice it belongs to", () => {
  it("closing the game ends its reader, and the read never shows", async () => {
    await t.review.openGame(game);
    const release = files.hold(`${game}/first.csv`);
    const choosing = t.review.chooseDetectedBreakdown(`${game}/first.csv`);
    await vi.waitFor(() => expect(files.reads).toEqual([`${game}/first.csv`]));
    const reader = FakeWorker.created.at(-1)!;
    expect(reader.terminated).toBe(false);

    t.review.closeGame();
    expect(reader.terminated).toBe(true);
    release();
    await choosing;
    await settle();
    expect(state().loadedGame.gameFolder).toBe("");
    expect(state().breakdownReadWarning).toBe("");
    expect(files.reads).toEqual([`${game}/first.csv`]);
  });

  it("choosing another breakdown ends the first one's reader; only the second is shown", async () => {
    await t.review.openGame(game);
    const release = files.hold(`${game}/first.csv`);
    const first = t.review.chooseDetectedBreakdown(`${game}/first.csv`);
    await vi.waitFor(() => expect(files.reads).toEqual([`${game}/first.csv`]));
    const firstReader = FakeWorker.created.at(-1)!;

    await t.review.chooseDetectedBreakdown(`${game}/second.csv`);
    expect(firstReader.terminated).toBe(true);
    release();
    await first;
    await settle();
    expect(state().loadedGame.breakdownFile).toBe(`${game}/second.csv`);
    expect(state().loadedGame.rows.map((row) => row.values.ODK)).toEqual(["K", "K"]);
    expect(state().breakdownReadWarning).toBe("");
    // Every reader has ended: none holds a file after its read.
    expect(FakeWorker.created.every((worker) => worker.terminated)).toBe(true);
  });

  it("a breakdown over a limit shows the breakdown read sentence and keeps the clips playable", async () => {
    await t.review.openGame(game);
    await t.review.chooseDetectedBreakdown(`${game}/wide.csv`);
    expect(state().breakdownReadWarning).toBe(breakdownReadErrorText(`${game}/wide.csv`));
    expect(state().breakdownReadWarning).toBe(
      "Velic Zizi could not read wide.csv. Choose another breakdown file, or keep reviewing the video clips without one.",
    );
    expect(state().loadedGame.rows).toEqual([]);
    expect(t.review.rowSets().playableRows.map((row) => row.id)).toEqual(["clip-1", "clip-2"]);
    expect(JSON.stringify(consoleError.mock.calls)).toContain(limitRefusals.columns);
  });
});
