import { describe, expect, it } from "vitest";
import { defaultWorkspaceSettings, type WorkspaceSettings } from "../records/workspaceSettings";
import {
  draftAfterSettingsChange,
  saveHintText,
  sameSettings,
  setDefaultZiziScope,
  setDefaultZiziSection,
  setDefaultZiziType,
  setFolderDefault,
  settingsCategories,
  settingsDirty,
  ziziTypeValue,
} from "./settingsRules";

function settingsWith(defaults: Partial<WorkspaceSettings["defaults"]> = {}): WorkspaceSettings {
  const base = defaultWorkspaceSettings();
  return { ...base, defaults: { ...base.defaults, ...defaults } };
}

describe("settings categories", () => {
  it("lists the seven categories in navigation order", () => {
    expect(settingsCategories.map((category) => category.label)).toEqual([
      "General",
      "Teams & Seasons",
      "Zizi & Storage",
      "Export",
      "Help",
      "About",
      "Advanced",
    ]);
  });
});

describe("ziziTypeValue", () => {
  it.each([
    ["neither set", undefined, undefined, ""],
    ["both empty", "", "", ""],
    ["a game row", "event", "gameZizi", "event:gameZizi"],
    ["the last row", "nonYear", "otherVideo", "nonYear:otherVideo"],
    ["a scope without a section", "season", undefined, "custom"],
    ["the needsMetadata pair", "needsMetadata", "needsMetadata", "custom"],
    ["a section listed by another scope", "season", "otherVideo", "custom"],
    ["a section without a scope", undefined, "gameZizi", "custom"],
  ])("%s", (_name, scope, section, expected) => {
    expect(ziziTypeValue(scope, section)).toBe(expected);
  });
});

describe("default film type and scope setters", () => {
  const scout = settingsWith({ ziziScope: "event", ziziSection: "scoutZizi" });

  it.each([
    ["a row sets both", setDefaultZiziType(settingsWith(), "season:seasonTeachTape"), "season", "seasonTeachTape"],
    ["No default removes both", setDefaultZiziType(scout, ""), undefined, undefined],
    ["a scope keeps a section it lists", setDefaultZiziScope(scout, "event"), "event", "scoutZizi"],
    ["a scope takes its default section otherwise", setDefaultZiziScope(scout, "season"), "season", "seasonCutup"],
    ["No default scope removes both", setDefaultZiziScope(scout, ""), undefined, undefined],
    ["No default section keeps the scope", setDefaultZiziSection(scout, ""), "event", undefined],
    ["a section sets only the section", setDefaultZiziSection(scout, "gameZizi"), "event", "gameZizi"],
  ])("%s", (_name, result, scope, section) => {
    expect(result.defaults.ziziScope).toBe(scope);
    expect(result.defaults.ziziSection).toBe(section);
    expect("ziziScope" in result.defaults).toBe(scope !== undefined);
    expect("ziziSection" in result.defaults).toBe(section !== undefined);
  });

  it("leaves the record untouched for custom and for a value it already holds", () => {
    const custom = settingsWith({ ziziScope: "season", ziziSection: "otherVideo" });
    expect(setDefaultZiziType(custom, "custom")).toBe(custom);
    expect(setDefaultZiziType(scout, "event:scoutZizi")).toBe(scout);
    expect(setDefaultZiziScope(scout, "event")).toBe(scout);
  });
});

describe("sameSettings and settingsDirty", () => {
  const stored = settingsWith({ level: "Varsity" });

  it.each([
    ["both absent", null, undefined, true],
    ["one absent", stored, null, false],
    ["an equal copy", stored, structuredClone(stored), true],
    ["the same members in another order", stored, { ...structuredClone(stored), defaults: { level: "Varsity", sportProfileId: "football" } }, true],
    ["a member set to undefined against an absent one", stored, { ...stored, activeTeamId: undefined }, true],
    ["an empty text against an absent key", stored, setFolderDefault(stored, "defaultLibraryRootPath", ""), false],
    ["one more list entry", stored, { ...stored, seasons: [{ localSeasonId: "season_x", teamId: "team_x", seasonLabel: "2025" }] }, false],
    ["a changed value", stored, settingsWith({ level: "JV" }), false],
  ] as const)("%s", (_name, a, b, expected) => {
    expect(sameSettings(a as WorkspaceSettings | null, b as WorkspaceSettings | null | undefined)).toBe(expected);
  });

  it("counts a changed appearance alone as unsaved", () => {
    const draft = structuredClone(stored);
    expect(settingsDirty(stored, draft, "system", "system")).toBe(false);
    expect(settingsDirty(stored, draft, "system", "dark")).toBe(true);
    expect(settingsDirty(stored, setFolderDefault(draft, "defaultNewFolderRootPath", "/film"), "light", "light")).toBe(true);
  });
});

describe("saveHintText", () => {
  it("names an open editor first, then unsaved changes", () => {
    expect(
      [
        saveHintText("organization", true),
        saveHintText("team", true),
        saveHintText("season", false),
        saveHintText(null, true),
        saveHintText(null, false),
      ],
    ).toEqual([
      "Save or cancel the open organization in Teams & Seasons before saving Settings.",
      "Save or cancel the open team in Teams & Seasons before saving Settings.",
      "Save or cancel the open season in Teams & Seasons before saving Settings.",
      "Unsaved changes. Click Save Settings to keep them after closing.",
      "Settings are saved locally on this computer.",
    ]);
  });
});

describe("draftAfterSettingsChange", () => {
  const stored = settingsWith({ level: "Varsity" });
  const edited = setFolderDefault(settingsWith({ level: "JV" }), "defaultLibraryRootPath", "/film");

  it("keeps the draft's edits when only the FFmpeg path and the save time changed", () => {
    const next = { ...stored, updatedAt: "2026-12-17T09:00:00.000Z", export: { customFfmpegPath: "/usr/bin/ffmpeg" } };
    const result = draftAfterSettingsChange(stored, next, edited);
    expect(result.kept).toBe(true);
    expect(result.draft?.defaults.level).toBe("JV");
    expect(result.draft?.library.defaultLibraryRootPath).toBe("/film");
    expect(result.draft?.export.customFfmpegPath).toBe("/usr/bin/ffmpeg");
    // An untouched draft follows the stored settings exactly and stays clean.
    expect(sameSettings(draftAfterSettingsChange(stored, next, stored).draft, next)).toBe(true);
  });

  it.each([
    ["the first settings", null, stored],
    ["an FFmpeg path with another change", stored, { ...settingsWith({ level: "B Team" }), export: { customFfmpegPath: "/x" } }],
    ["a change without a new FFmpeg path", stored, settingsWith({ level: "B Team" })],
  ])("replaces the draft for %s", (_name, previous, next) => {
    expect(draftAfterSettingsChange(previous, next, edited)).toEqual({ draft: next, kept: false });
  });
});
