import { render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { arePlaybackKeysBlocked } from "../app/keyboard";
import { HelpContent } from "../help/HelpContent";
import { tourSteps } from "../tour/tourSteps";
import { arrowKeys, playbackKeyOf, pressKeys, shortcutRows, type ArrowKeyEntry, type TapAction } from "./keyTable";
import { createTestPlayer, testFolder, type TestPlayer } from "./playerTesting";

let p: TestPlayer | undefined;

afterEach(() => {
  vi.useRealTimers();
  p?.t.uninstall();
  p = undefined;
  vi.restoreAllMocks();
});

describe("the key table in Help and the tour", () => {
  it("gives Help one row per key and hold, with the texts Help has always shown", () => {
    render(<HelpContent />);
    const section = screen.getByRole("region", { name: "Keyboard Shortcuts" });
    const shown = within(section)
      .getAllByRole("term")
      .map((term) => [term.textContent, term.nextElementSibling?.textContent]);
    expect(shown).toEqual(shortcutRows());
    expect(shown).toEqual([
      ["Space", "Play or pause."],
      ["R", "Restart the current clip or segment."],
      ["Left tap", "Clips mode: previous clip. Time mode: jump back 40 seconds."],
      ["Right tap", "Clips mode: next clip. Time mode: jump forward 30 seconds."],
      ["Up tap", "Clips mode: restart the current clip. Time mode: jump back 10 seconds."],
      ["Down tap", "Play or pause."],
      ["Left / Right hold", "Fast reverse or fast forward."],
      ["Up / Down hold", "Slow reverse or slow forward."],
    ]);
    for (const entry of [...pressKeys, ...arrowKeys]) expect(section.textContent).toContain(entry.name);
  });

  it("keeps the tour's keyboard texts, with the table's jump sizes", () => {
    const bullets = tourSteps.flatMap((step) => step.bullets ?? []);
    expect(bullets).toContain("Time mode: Right +30 seconds, Up -10 seconds, Left -40 seconds, Down plays or pauses.");
    expect(bullets).toContain(
      "In Time mode, Right jumps forward 30 seconds, Up jumps back 10 seconds, Left jumps back 40 seconds, and Down plays or pauses.",
    );
  });

  it("lets every key of the table through to the player, and keeps other keys from it", () => {
    const open = { isTutorialOpen: false, isBlockingDialogOpen: false };
    const events = [
      ...arrowKeys.map((entry) => ({ key: entry.key, code: entry.key })),
      { key: " ", code: "Space" },
      { key: "r", code: "KeyR" },
      { key: "R", code: "KeyR" },
    ];
    // The window's rule: a key reaches the player when it is one of the table's and not held back.
    const keptFromPlayer = (event: { key: string; code: string }, state: typeof open) =>
      playbackKeyOf(event) === null || arePlaybackKeysBlocked({ target: document.body }, state);
    for (const event of events) {
      expect(keptFromPlayer(event, open), event.key).toBe(false);
      expect(keptFromPlayer(event, { ...open, isTutorialOpen: true }), event.key).toBe(true);
    }
    expect(keptFromPlayer({ key: "a", code: "KeyA" }, open)).toBe(true);
  });
});

describe("the player follows the key table", () => {
  const files = Array.from({ length: 5 }, (_, index) => `Clip 00${index + 1}.mp4`);
  const key = (type: "keydown" | "keyup", name: string) => new KeyboardEvent(type, { key: name, code: name, cancelable: true });

  async function playerOnThirdClip(mode: "clips" | "time") {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    p = createTestPlayer();
    await p.open(testFolder, files);
    p.t.review.selectRowForPlayback("clip-3", false);
    p.render();
    p.video.loadMetadata(3600);
    p.video.reach(100);
    p.player.setNavigationMode(mode, true);
    vi.useFakeTimers();
    return p;
  }

  function tap(player: TestPlayer, name: string): void {
    player.player.playbackKeyDown(key("keydown", name));
    player.player.playbackKeyUp(key("keyup", name));
    player.render();
  }

  /** What the player shows after a tap action on the third of five clips, 100 s in, playing. */
  function expectAction(player: TestPlayer, action: TapAction): void {
    const rowId = player.t.review.getSnapshot().selectedRowId;
    switch (action) {
      case "nextClip":
        expect(rowId).toBe("clip-4");
        return;
      case "previousClip":
        expect(rowId).toBe("clip-2");
        return;
      case "restartClip":
        expect(rowId).toBe("clip-3");
        expect(player.video.currentTime).toBe(0);
        return;
      case "togglePlayback":
        expect(rowId).toBe("clip-3");
        expect(player.video.paused).toBe(true);
        return;
    }
  }

  const cases = arrowKeys.flatMap((entry) => (["clips", "time"] as const).map((mode) => [entry.name, mode, entry] as const));

  it.each(cases)("a %s tap in %s mode does what the table says", async (_name, mode, entry: ArrowKeyEntry) => {
    const player = await playerOnThirdClip(mode);
    tap(player, entry.key);
    const action = mode === "time" ? entry.timeTap : entry.clipsTap;
    if (typeof action === "object") {
      expect(player.t.review.getSnapshot().selectedRowId).toBe("clip-3");
      expect(player.video.currentTime).toBe(100 + action.jumpSeconds);
    } else expectAction(player, action);
  });

  it.each(pressKeys.map((entry) => [entry.name, entry] as const))("%s does what the table says", async (_name, entry) => {
    const player = await playerOnThirdClip("clips");
    const event = entry.name === "Space" ? { key: " ", code: "Space" } : { key: entry.name.toLowerCase(), code: `Key${entry.name}` };
    player.player.playbackKeyDown(new KeyboardEvent("keydown", { ...event, cancelable: true }));
    player.render();
    expectAction(player, entry.action);
  });
});
