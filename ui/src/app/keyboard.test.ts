import { describe, expect, it } from "vitest";
import { arePlaybackKeysBlocked, isBlockingDialogOpen, isTextEntryTarget, isUpdateNoticeHidden } from "./keyboard";

function element(html: string): HTMLElement {
  const host = document.createElement("div");
  host.innerHTML = html;
  document.body.append(host);
  return host.querySelector("[data-target]") as HTMLElement;
}

describe("keys that go to a text field", () => {
  it.each([
    ['<input data-target type="text">', true],
    ['<input data-target type="search">', true],
    ['<input data-target type="checkbox">', true],
    ['<input data-target type="range">', false],
    ["<select data-target></select>", true],
    ["<textarea data-target></textarea>", true],
    ['<div contenteditable="true"><span data-target>note</span></div>', true],
    ["<button data-target>Play</button>", false],
    ["<div data-target tabindex='0'>row</div>", false],
  ])("%s → %s", (html, expected) => {
    expect(isTextEntryTarget(element(html))).toBe(expected);
  });

  it("does not count the window itself", () => {
    expect(isTextEntryTarget(window)).toBe(false);
    expect(isTextEntryTarget(null)).toBe(false);
  });
});

describe("playback keys", () => {
  const closed = {
    workspaceSettings: false,
    exportZizi: false,
    addGamesReview: false,
    createGameFolder: false,
    editZiziDetails: false,
    namePlaylist: false,
    savedPlaylist: false,
  };
  const onBody = { target: document.body };

  it("are blocked by any blocking dialog, the tour, or a text field", () => {
    expect(isBlockingDialogOpen(closed)).toBe(false);
    expect(isBlockingDialogOpen({ ...closed, editZiziDetails: true })).toBe(true);
    expect(arePlaybackKeysBlocked(onBody, { isTutorialOpen: false, isBlockingDialogOpen: false })).toBe(false);
    expect(arePlaybackKeysBlocked(onBody, { isTutorialOpen: true, isBlockingDialogOpen: false })).toBe(true);
    expect(arePlaybackKeysBlocked(onBody, { isTutorialOpen: false, isBlockingDialogOpen: true })).toBe(true);
    expect(
      arePlaybackKeysBlocked({ target: element('<input data-target type="text">') }, { isTutorialOpen: false, isBlockingDialogOpen: false }),
    ).toBe(true);
  });
});

describe("the update notice", () => {
  const closed = {
    workspaceSettings: false,
    exportZizi: false,
    addGamesReview: false,
    createGameFolder: false,
    editZiziDetails: false,
    namePlaylist: false,
    savedPlaylist: false,
  };

  it("stays in the workspace behind Export Zizi and hides behind every other dialog and the tour", () => {
    expect(isUpdateNoticeHidden(closed, false)).toBe(false);
    expect(isUpdateNoticeHidden({ ...closed, exportZizi: true }, false)).toBe(false);
    expect(isUpdateNoticeHidden(closed, true)).toBe(true);
    for (const name of Object.keys(closed).filter((key) => key !== "exportZizi")) {
      expect(isUpdateNoticeHidden({ ...closed, [name]: true }, false), name).toBe(true);
    }
  });
});
