import { describe, expect, it } from "vitest";
import type { ClipReference } from "../records/savedPlaylist";
import { deferred, settle, type Deferred } from "../review/reviewTestGame";
import { createPlaylistCursor, cursorIndex, type PlayingList, type PlaylistCursorStore } from "./playlistCursor";

const ref = (clipId: string, gamePath = "/film/A"): ClipReference => ({ gamePath, clipId });
const list = (id: string, ...clipIds: string[]): PlayingList => ({ id, name: `List ${id}`, items: clipIds.map((clipId) => ref(clipId)) });

/** A cursor whose moves wait until the test answers them, in any order. */
function cursorWithMoves(initial: PlayingList) {
  const moves: Array<{ item: ClipReference; answer: Deferred<boolean>; isCurrent: () => boolean }> = [];
  const cursor = createPlaylistCursor(
    () => (item, _options, isCurrent) => {
      const answer = deferred<boolean>();
      moves.push({ item, answer, isCurrent });
      return answer.promise;
    },
    initial,
  );
  return { cursor, moves };
}

const current = (cursor: PlaylistCursorStore) => {
  const { context } = cursor.getSnapshot();
  return context.kind === "playlist" ? (context.cursor?.item.clipId ?? "none") : "game";
};

/** A cursor already on the item, its move answered. */
async function playingAt(items: PlayingList, clipId: string) {
  const made = cursorWithMoves(items);
  made.cursor.activate(ref(clipId));
  made.moves.at(-1)?.answer.resolve(true);
  await settle();
  return made;
}

describe("the playlist cursor", () => {
  it("commits only the latest of overlapping moves, whichever answers first", async () => {
    const { cursor, moves } = await playingAt(list("p", "c1", "c2", "c3"), "c1");
    void cursor.select(ref("c2"));
    void cursor.select(ref("c3"));
    expect(cursor.getSnapshot().isLoading).toBe(true);
    moves[2]?.answer.resolve(true);
    await settle();
    expect(current(cursor)).toBe("c3");
    expect(cursor.getSnapshot().isLoading).toBe(false);
    expect(moves[1]?.isCurrent()).toBe(false);
    moves[1]?.answer.resolve(true);
    await settle();
    expect(current(cursor)).toBe("c3");
  });

  it.each<[string, string, 1 | -1, boolean, string | null]>([
    ["next from the middle", "c2", 1, true, "c3"],
    ["previous from the middle", "c2", -1, true, "c1"],
    ["next from the last wraps round", "c3", 1, true, "c1"],
    ["previous from the first wraps round", "c1", -1, true, "c3"],
    ["next from the last without wrap stays", "c3", 1, false, null],
    ["previous from the first without wrap stays", "c1", -1, false, null],
  ])("%s", async (_label, start, direction, wrap, expected) => {
    const { cursor, moves } = await playingAt(list("p", "c1", "c2", "c3"), start);
    expect(cursor.navigate(direction, wrap)).toBe(expected !== null);
    moves.at(-1)?.answer.resolve(true);
    await settle();
    expect(current(cursor)).toBe(expected ?? start);
  });

  it("moves on from a move still under way", async () => {
    const { cursor, moves } = await playingAt(list("p", "c1", "c2", "c3"), "c1");
    cursor.navigate(1);
    cursor.navigate(1);
    expect(moves.at(-1)?.item.clipId).toBe("c3");
  });

  it("does nothing when activated again for the same list, and starts anew for another", async () => {
    const { cursor, moves } = await playingAt(list("p", "c1", "c2"), "c2");
    cursor.activate(ref("c1"));
    expect(moves).toHaveLength(1);
    expect(current(cursor)).toBe("c2");
    cursor.activate(null, list("q", "c7", "c8"));
    expect(moves.at(-1)?.item.clipId).toBe("c7");
    expect(current(cursor)).toBe("none");
  });

  it("keeps the removed current item's place, so Next plays the clip that followed it", async () => {
    const { cursor, moves } = await playingAt(list("p", "c1", "c2", "c3", "c4"), "c2");
    cursor.setList(list("p", "c1", "c3", "c4"));
    expect(cursorIndex(cursor.getSnapshot().context, list("p", "c1", "c3", "c4").items)).toBe(-1);
    cursor.navigate(1);
    expect(moves.at(-1)?.item.clipId).toBe("c3");
    cursor.navigate(-1);
    expect(moves.at(-1)?.item.clipId).toBe("c1");
  });

  it("follows a reordered list while its item stays in it", async () => {
    const { cursor, moves } = await playingAt(list("p", "c1", "c2", "c3"), "c2");
    cursor.setList(list("p", "c2", "c3", "c1"));
    cursor.setList(list("p", "c3", "c1"));
    cursor.navigate(-1);
    expect(moves.at(-1)?.item.clipId).toBe("c1");
  });

  it("drops a move under way when playback leaves the list", async () => {
    const { cursor, moves } = await playingAt(list("p", "c1", "c2"), "c1");
    cursor.navigate(1);
    cursor.exit();
    expect(moves.at(-1)?.isCurrent()).toBe(false);
    moves.at(-1)?.answer.resolve(true);
    await settle();
    expect(current(cursor)).toBe("game");
    expect(cursor.navigate(1)).toBe(false);
  });
});
