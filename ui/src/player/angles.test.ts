import { describe, expect, it } from "vitest";
import type { ClipFile } from "../records/clipFile";
import { reviewRow } from "../review/testRows";
import { enabledAnglesStorageKey } from "./constants";
import {
  anglesButtonLabel,
  anglesOfClips,
  clipForAngle,
  effectiveAngleForRow,
  enabledAnglesForGame,
  loadEnabledAnglesMap,
  orderedClipsForAngles,
  saveEnabledAngles,
  toggledAngles,
} from "./angles";

function memoryStorage(initial: Record<string, string> = {}): Storage {
  const entries = new Map(Object.entries(initial));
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

const stored = (map: unknown) => memoryStorage({ [enabledAnglesStorageKey]: JSON.stringify(map) });
const clip = (angle: string, name = `${angle} - clip 1.mp4`): ClipFile => ({ name, path: `/g/${name}`, clipNumber: 1, angle });

describe("detected angles", () => {
  it("orders Wide, other names, Endzone, Tight and counts the enabled ones", () => {
    const detected = anglesOfClips([clip("Wide"), clip("Endzone"), clip("Tight"), clip("Drone"), clip("Wide", "Wide - clip 2.mp4")]);
    expect(detected).toEqual(["Wide", "Drone", "Endzone", "Tight"]);
    expect(anglesButtonLabel(detected, detected)).toBe("Angles: 4/4");
    expect(anglesButtonLabel(["Wide", "Gone"], detected)).toBe("Angles: 1/4");
    expect(anglesButtonLabel([], [])).toBe("Angles");
  });
});

describe("enabledAnglesForGame", () => {
  const folder = "C:\\Film\\Game 1\\";
  it.each<[string, unknown, string[], string[]]>([
    ["nothing stored", {}, ["Wide", "Tight"], ["Wide", "Tight"]],
    ["a new angle counts as enabled", { "c:/film/game 1": { enabledAngles: ["Wide"], detectedAngles: ["Wide", "Tight"] } }, ["Wide", "Tight", "Endzone"], ["Wide", "Endzone"]],
    ["the older array form lists the enabled only", { "c:/film/game 1": ["Tight"] }, ["Wide", "Tight"], ["Tight"]],
    ["an array naming a vanished angle leaves the first", { "c:/film/game 1": ["Drone"] }, ["Wide", "Tight"], ["Wide"]],
    ["non-list members read as empty", { "c:/film/game 1": { enabledAngles: "Wide", detectedAngles: 7 } }, ["Wide", "Tight"], ["Wide", "Tight"]],
    ["names that are not texts are ignored", { "c:/film/game 1": { enabledAngles: [1, null, "Tight"], detectedAngles: ["Wide", "Tight", {}] } }, ["Wide", "Tight"], ["Tight"]],
    ["a null entry counts as nothing stored", { "c:/film/game 1": null }, ["Wide"], ["Wide"]],
    ["no detected angles", { "c:/film/game 1": ["Wide"] }, [], []],
  ])("%s", (_name, map, detected, enabled) => {
    expect(enabledAnglesForGame(folder, detected, stored(map))).toEqual(enabled);
  });

  it("treats a stored value that is not an object, or not JSON, as nothing stored", () => {
    for (const text of ["[1,2]", "7", "not json", "null"]) {
      const storage = memoryStorage({ [enabledAnglesStorageKey]: text });
      expect(loadEnabledAnglesMap(storage)).toEqual({});
      expect(enabledAnglesForGame(folder, ["Wide", "Tight"], storage)).toEqual(["Wide", "Tight"]);
    }
  });

  it("looks entries up as own data: a folder named __proto__ or constructor is plain data", () => {
    const storage = memoryStorage({ [enabledAnglesStorageKey]: '{"__proto__":{"enabledAngles":["Tight"],"detectedAngles":["Wide","Tight"]}}' });
    expect(enabledAnglesForGame("__proto__", ["Wide", "Tight"], storage)).toEqual(["Tight"]);
    expect(enabledAnglesForGame("constructor", ["Wide", "Tight"], storage)).toEqual(["Wide", "Tight"]);
    saveEnabledAngles("__proto__/", ["Wide"], ["Wide", "Tight"], storage);
    expect(enabledAnglesForGame("__PROTO__", ["Wide", "Tight"], storage)).toEqual(["Wide"]);
    expect(Object.getPrototypeOf(loadEnabledAnglesMap(storage))).toBe(Object.prototype);
  });

  it("shares one stored entry between paths that differ in case or a trailing separator", () => {
    const storage = memoryStorage();
    saveEnabledAngles("/Film/Game 1/", ["Tight", "Wide", "Tight"], ["Tight", "Wide"], storage);
    expect(JSON.parse(storage.getItem(enabledAnglesStorageKey)!)).toEqual({
      "/film/game 1": { enabledAngles: ["Wide", "Tight"], detectedAngles: ["Wide", "Tight"] },
    });
    expect(enabledAnglesForGame("/film/GAME 1", ["Wide", "Tight"], storage)).toEqual(["Wide", "Tight"]);
    saveEnabledAngles("", ["Wide"], ["Wide"], storage);
    expect(Object.keys(JSON.parse(storage.getItem(enabledAnglesStorageKey)!))).toEqual(["/film/game 1"]);
  });
});

describe("toggling an angle", () => {
  it.each<[string[], string, string[]]>([
    [["Wide", "Tight"], "Tight", ["Wide"]],
    [["Wide"], "Wide", ["Wide"]],
    [["Tight"], "Wide", ["Wide", "Tight"]],
    [["Tight"], "Gone", ["Tight"]],
  ])("%j with %s gives %j", (enabled, angle, next) => {
    expect(toggledAngles(enabled, ["Wide", "Sideline", "Tight"], angle)).toEqual(next);
  });
});

describe("a row's clips in play order", () => {
  const row = reviewRow("clip-1", {
    clips: [clip("Tight"), clip("Wide", "wide - clip 1 b.mp4"), clip("Sideline"), clip("Wide", "Wide - clip 1 a.mp4")],
  });

  it("plays enabled angles in angle order, same angles by file name", () => {
    expect(orderedClipsForAngles(row, new Set(["Wide", "Tight"])).map((entry) => entry.name)).toEqual([
      "Wide - clip 1 a.mp4",
      "wide - clip 1 b.mp4",
      "Tight - clip 1.mp4",
    ]);
    expect(orderedClipsForAngles(row, null)).toHaveLength(4);
  });

  it("still plays a row whose angles are all disabled: its first clip", () => {
    expect(orderedClipsForAngles(row, new Set(["Drone"])).map((entry) => entry.name)).toEqual(["Wide - clip 1 a.mp4"]);
    expect(clipForAngle(row, "Tight", new Set(["Drone"]))?.name).toBe("Wide - clip 1 a.mp4");
  });

  it.each<[string, string[], string]>([
    ["Tight", ["Wide", "Tight"], "Tight"],
    [" Tight ", ["Wide", "Tight"], "Wide"],
    ["Sideline", ["Wide", "Tight"], "Wide"],
    ["", ["Tight", "Sideline"], "Sideline"],
  ])("the chosen angle %j among %j is %s", (angle, enabled, effective) => {
    expect(effectiveAngleForRow(row, angle, new Set(enabled))).toBe(effective);
  });

  it("chooses a clip by the trimmed angle and answers nothing for a row without clips", () => {
    expect(clipForAngle(row, " Tight ", new Set(["Wide", "Tight"]))?.angle).toBe("Tight");
    expect(clipForAngle(reviewRow("metadata-1"), "Wide", null)).toBeNull();
    expect(effectiveAngleForRow(reviewRow("metadata-1"), "Wide", null)).toBe("");
  });
});
