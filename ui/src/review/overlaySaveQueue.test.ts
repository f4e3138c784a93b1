import { describe, expect, it, vi } from "vitest";
import { createGameOverlay, type GameOverlay } from "../records/gameData";
import { prepareForClose } from "../shell/closeGuard";
import { createOverlaySaveQueue, guardCloseWithQueue } from "./overlaySaveQueue";
import { deferred, type Deferred } from "./reviewTestGame";

describe("overlay save queue", () => {
  it("runs a load-change-save step only after every earlier write, as one step before later ones", async () => {
    const events: string[] = [];
    const first = deferred<GameOverlay>();
    const save = async (overlay: GameOverlay) => {
      events.push(`write ${overlay.gameFolderPath}`);
      return overlay.gameFolderPath === "/film/a" ? first.promise : overlay;
    };
    const queue = createOverlaySaveQueue(save);
    void queue.enqueueOverlaySave(createGameOverlay("/film/a"));
    const mark = queue.mark();
    const step = queue.enqueueOverlayWrite("/film/b", async () => {
      events.push("read /film/b");
      await Promise.resolve();
      return save(createGameOverlay("/film/b"));
    });
    void queue.enqueueOverlaySave(createGameOverlay("/film/b"));
    await Promise.resolve();
    expect(events).toEqual(["write /film/a"]);
    expect(queue.writesTakenSince(mark, "/FILM/b/")).toBe(2);
    first.resolve(createGameOverlay("/film/a"));
    await expect(step).resolves.toMatchObject({ gameFolderPath: "/film/b" });
    await queue.whenIdle();
    expect(events).toEqual(["write /film/a", "read /film/b", "write /film/b", "write /film/b"]);
    const failing = queue.enqueueOverlayWrite("/film/c", () => Promise.reject(new Error("unreadable")));
    await expect(failing).rejects.toThrow("unreadable");
    await expect(queue.enqueueOverlaySave(createGameOverlay("/film/d"))).resolves.toMatchObject({ gameFolderPath: "/film/d" });
  });

  it("runs one write at a time in the order issued, goes on after a failure and never fails its tail", async () => {
    const started: string[] = [];
    const writes: Array<Deferred<GameOverlay>> = [];
    const queue = createOverlaySaveQueue((overlay) => {
      started.push(overlay.gameFolderPath);
      const write = deferred<GameOverlay>();
      writes.push(write);
      return write.promise;
    });
    const first = queue.enqueueOverlaySave(createGameOverlay("/film/a"));
    const second = queue.enqueueOverlaySave(createGameOverlay("/film/b"));
    const third = queue.enqueueOverlaySave(createGameOverlay("/film/c"));
    let idle = false;
    void queue.whenIdle().then(() => {
      idle = true;
    });
    await Promise.resolve();
    expect(started).toEqual(["/film/a"]);

    writes[0]?.reject(new Error("disk full"));
    await expect(first).rejects.toThrow("disk full");
    await Promise.resolve();
    expect(started).toEqual(["/film/a", "/film/b"]);

    const savedB = createGameOverlay("/film/b");
    writes[1]?.resolve(savedB);
    await expect(second).resolves.toBe(savedB);
    await Promise.resolve();
    expect(started).toEqual(["/film/a", "/film/b", "/film/c"]);
    expect(idle).toBe(false);

    writes[2]?.reject(new Error("gone"));
    await expect(third).rejects.toThrow("gone");
    await queue.whenIdle();
    expect(idle).toBe(true);
  });

  it("counts the writes of one game folder taken after a mark, by the folder's comparison key", () => {
    const queue = createOverlaySaveQueue(async (overlay) => overlay);
    void queue.enqueueOverlaySave(createGameOverlay("/film/a"));
    const mark = queue.mark();
    expect(queue.writesTakenSince(mark, "/film/a")).toBe(0);
    void queue.enqueueOverlaySave(createGameOverlay("/film/b"));
    void queue.enqueueOverlaySave(createGameOverlay("/FILM/A/"));
    void queue.enqueueOverlaySave(createGameOverlay("/film/a"));
    expect(queue.writesTakenSince(mark, "/film/a")).toBe(2);
    expect(queue.writesTakenSince(mark, "/film/b")).toBe(1);
    expect(queue.writesTakenSince(queue.mark(), "/film/a")).toBe(0);
  });
});

describe("closing the window with writes queued", () => {
  it("waits for the queued writes and for a write taken while it waits (an editor saving on blur)", async () => {
    const writes: Array<Deferred<GameOverlay>> = [];
    const queue = createOverlaySaveQueue(() => {
      const write = deferred<GameOverlay>();
      writes.push(write);
      return write.promise;
    });
    const removeGuard = guardCloseWithQueue(queue);
    void queue.enqueueOverlaySave(createGameOverlay("/film/a")).catch(() => {});
    let ready = false;
    void prepareForClose().then(() => {
      ready = true;
    });
    await vi.waitFor(() => expect(writes).toHaveLength(1));
    // The blur's save joins the queue after the close began.
    void queue.enqueueOverlaySave(createGameOverlay("/film/a")).catch(() => {});
    writes[0]?.reject(new Error("disk full"));
    await vi.waitFor(() => expect(writes).toHaveLength(2));
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(ready).toBe(false);
    writes[1]?.resolve(createGameOverlay("/film/a"));
    await vi.waitFor(() => expect(ready).toBe(true));

    removeGuard();
    void queue.enqueueOverlaySave(createGameOverlay("/film/a"));
    await prepareForClose();
    expect(writes).toHaveLength(3);
  });
});
