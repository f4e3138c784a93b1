import { afterEach, describe, expect, it, vi } from "vitest";
import { createGameOverlay } from "./gameData";
import { applyGameMetadataPatch, deriveParentEventKey, deriveParentEventTitle, eventOpponentName, normalizeGameMetadata, ziziPlacementAfterCategoryChange, ziziPlacementForCategory, ziziPlacementForForm, ziziPlacementOf, ziziScopeHelp, ziziSectionForScope, ziziSectionLabel, ziziSectionsOfScope } from "./gameMetadata";
import { gameMetadataFromPackage } from "./gameMetadata";
import { isPathLike } from "../primitives/paths";

afterEach(() => vi.useRealTimers());

describe("normalizeGameMetadata", () => {
  it("keeps known members with valid values, in the saved order, and maps older values", () => {
    expect(
      normalizeGameMetadata({
        updatedAt: "2024-01-01T00:00:00.000Z",
        notes: "  stored  only ",
        opponent: "  Central   High ",
        sportProfileId: " basketball ",
        homeAwayNeutral: "Away",
        ziziCategory: "cutup",
        ziziSection: " clinicTeaching",
        ziziScope: "Season",
        parentEventKey: "  Football|2024   Eagles ",
        parentEventTitle: " vs   Central ",
        sourceOrigin: "archiveAdd",
        displayName: 7,
        unknownMember: "dropped",
      }),
    ).toEqual({
      sportProfileId: "basketball",
      opponent: "Central   High",
      ziziCategory: "cutupScout",
      ziziSection: "clinicZizi",
      parentEventKey: "football|2024 eagles",
      parentEventTitle: "vs Central",
      sourceOrigin: "archiveAdd",
      notes: "stored  only",
      updatedAt: "2024-01-01T00:00:00.000Z",
    });
    expect(Object.keys(normalizeGameMetadata({ updatedAt: "t", displayName: "d", sportProfileId: "soccer" }) ?? {})).toEqual([
      "displayName",
      "sportProfileId",
      "updatedAt",
    ]);
  });

  it.each([[null], ["text"], [[]], [{}], [{ opponent: "  " }], [{ sportProfileId: "Football" }]])("gives no record for %j", (value) => {
    expect(normalizeGameMetadata(value)).toBeUndefined();
  });
});

describe("applyGameMetadataPatch", () => {
  const stored = { opponent: "Lions", sportProfileId: "football", createdAt: "2024-01-01T00:00:00.000Z", updatedAt: "2024-02-01T00:00:00.000Z" };
  const overlay = { ...createGameOverlay("/film/g"), gameMetadata: stored } as ReturnType<typeof createGameOverlay>;

  it("keeps a stored value for a blank text, removes it for null or an invalid value, and stamps now", () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2024-09-01T18:03:12.345Z"));
    expect(applyGameMetadataPatch(overlay, { opponent: "  " }).gameMetadata?.opponent).toBe("Lions");
    expect(applyGameMetadataPatch(overlay, { opponent: null }).gameMetadata?.opponent).toBeUndefined();
    expect(applyGameMetadataPatch(overlay, { sportProfileId: "curling" }).gameMetadata?.sportProfileId).toBeUndefined();
    const patched = applyGameMetadataPatch(overlay, { level: " JV " });
    expect(patched.gameMetadata).toEqual({
      sportProfileId: "football",
      opponent: "Lions",
      level: "JV",
      createdAt: "2024-01-01T00:00:00.000Z",
      updatedAt: "2024-09-01T18:03:12.345Z",
    });
    expect(patched.updatedAt).toBe("2024-09-01T18:03:12.345Z");
    expect(overlay.gameMetadata).toBe(stored);
    expect(applyGameMetadataPatch(overlay, { updatedAt: " " }).gameMetadata?.updatedAt).toBe("2024-02-01T00:00:00.000Z");
    expect(applyGameMetadataPatch(overlay, { updatedAt: "2030-01-01T00:00:00.000Z" }).updatedAt).toBe("2030-01-01T00:00:00.000Z");
    const fresh = applyGameMetadataPatch(createGameOverlay("/film/h"), { opponent: "  " });
    expect(fresh.gameMetadata).toEqual({ createdAt: "2024-09-01T18:03:12.345Z", updatedAt: "2024-09-01T18:03:12.345Z" });
  });
});

describe("film taxonomy", () => {
  it.each([
    [{ ziziCategory: "clinic" }, { ziziScope: "nonYear", ziziSection: "teachingZizi" }],
    [{}, { ziziScope: "nonYear", ziziSection: "otherVideo" }],
    [{ ziziCategory: "unknown" }, { ziziScope: "needsMetadata", ziziSection: "needsMetadata" }],
    [{ ziziScope: "season", ziziSection: "gameZizi" }, { ziziScope: "season", ziziSection: "gameZizi" }],
    [{ ziziCategory: "practice" }, { ziziScope: "season", ziziSection: "practiceZizi" }],
    [
      { ziziCategory: "game", opponent: "Central", gameDate: "2024-09-06", homeAwayNeutral: "away" },
      { ziziScope: "event", ziziSection: "gameZizi", parentEventKey: "football|2024-09-06|central", parentEventTitle: "@ Central" },
    ],
  ])("places a saved film %j", (details, placement) => {
    expect(ziziPlacementOf(details)).toEqual(placement);
  });

  it.each([
    [{ ziziCategory: " game ", opponent: "  Central   High School ", gameDate: " 2024-09-06 ", notes: "kept out", createdAt: "2024" }],
    [{ ziziCategory: "clinicTeaching", ziziScope: "event", opponent: "Lincoln", parentEventTitle: "  vs   Lincoln ", sportProfileId: "soccer" }],
    [{ ziziSection: "gameZizi", parentEventKey: "  Custom   KEY ", displayName: "Film" }],
    [{ ziziCategory: "game", scheduleEventId: " Ev 7 ", opponent: "West" }],
    [{ ziziCategory: "game", eventName: "  Homecoming  Night ", seasonLabel: "2024", ourTeam: "Tigers", level: "JV", homeAwayNeutral: "away" }],
    [{ ziziCategory: "scrimmage", opponent: "North", parentEventTitle: "Jamboree", organizationName: "Central", sportProfileId: "bogus", homeAwayNeutral: "sideways" }],
    [{ ziziCategory: "game", displayName: "  Opening   Day " }],
    [{ ziziScope: 7, ziziSection: ["gameZizi"], opponent: 3 }],
    [{}],
    [null],
    ["game"],
  ])("places %j as its normalised details place it", (details) => {
    const normalised = normalizeGameMetadata(details) ?? {};
    const section = normalised.ziziSection ?? ziziPlacementOf({ ziziCategory: normalised.ziziCategory }).ziziSection;
    const placement = ziziPlacementOf(details);
    expect(placement).toEqual(ziziPlacementOf(normalised));
    expect(placement.ziziSection).toBe(section);
    if (placement.ziziScope === "event") {
      const key = deriveParentEventKey(details);
      const title = deriveParentEventTitle(details);
      expect(placement).toEqual({ ziziScope: "event", ziziSection: section, ...(key ? { parentEventKey: key } : {}), ...(title ? { parentEventTitle: title } : {}) });
    }
  });

  it("reads the short detected categories only in forms", () => {
    expect(ziziPlacementForCategory("clinic")).toEqual({ ziziScope: "nonYear", ziziSection: "clinicZizi" });
    expect(ziziPlacementForCategory(undefined)).toEqual({ ziziScope: "needsMetadata", ziziSection: "needsMetadata" });
    expect(ziziPlacementForForm({ ziziCategory: "game", ziziSection: "practiceZizi" })).toEqual({ ziziScope: "event", ziziSection: "gameZizi" });
    expect(ziziPlacementForForm({ ziziCategory: "game", ziziScope: "season" })).toEqual({ ziziScope: "season", ziziSection: "seasonCutup" });
  });

  it("moves the placement with a category change unless the user chose another one", () => {
    expect(ziziPlacementAfterCategoryChange({ ziziCategory: "game", ziziScope: "event", ziziSection: "gameZizi" }, "practice")).toEqual({
      ziziScope: "season",
      ziziSection: "practiceZizi",
    });
    expect(ziziPlacementAfterCategoryChange({ ziziCategory: "game", ziziScope: "nonYear", ziziSection: "clinicZizi" }, "practice")).toEqual({
      ziziScope: "nonYear",
      ziziSection: "clinicZizi",
    });
  });

  it("labels sections and scopes", () => {
    expect(ziziSectionLabel("otherVideo", "nonYear")).toBe("Other Video");
    expect(ziziSectionLabel("otherVideo")).toBe("Other Season Zizi");
    expect(ziziSectionLabel("bogus", "event")).toBe("Needs Metadata");
    expect(ziziSectionsOfScope(undefined)).toEqual([{ id: "needsMetadata", label: "Needs Metadata" }]);
    expect(ziziSectionsOfScope("event").map((section) => section.id)).toEqual(["gameZizi", "scoutZizi"]);
    expect(ziziSectionForScope("nonYear", "gameZizi")).toBe("teachingZizi");
    expect(ziziSectionForScope(undefined, undefined)).toBe("needsMetadata");
    expect(ziziScopeHelp("other")).toBe("Use this when the film needs more detail before it can be organized.");
  });
});

describe("parent event", () => {
  it.each([
    ["03 - Lincoln HS (Home).mp4", "Lincoln"],
    ["Central High School", "Central"],
    ["Game 2 - Lions Breakdown Clips [scout].MP4", "Lions"],
    ["  game film  ", undefined],
  ])("cleans the opponent %j", (opponent, cleaned) => {
    expect(eventOpponentName(opponent)).toBe(cleaned);
  });

  it("derives the event key and title", () => {
    const details = {
      sportProfileId: "football",
      seasonLabel: "2024",
      ourTeam: "Eagles",
      level: "Varsity",
      gameDate: "2024-09-06",
      opponent: "Central High School",
    };
    expect(deriveParentEventKey(details)).toBe("football|2024|eagles|varsity|2024-09-06|central");
    expect(deriveParentEventKey({ opponent: "Central" })).toBeUndefined();
    expect(deriveParentEventKey({ ...details, scheduleEventId: "ABC  1" })).toBe("schedule:abc 1");
    expect(deriveParentEventKey({ opponent: "Central", parentEventTitle: "Homecoming  Night" })).toBe("football|homecoming night|central");
    for (const homeAwayNeutral of ["home", "neutral", "unknown", undefined]) {
      expect(deriveParentEventTitle({ opponent: "Central", homeAwayNeutral })).toBe("vs Central");
    }
    expect(deriveParentEventTitle({ opponent: "Central", homeAwayNeutral: "away" })).toBe("@ Central");
    expect(deriveParentEventTitle({ eventName: "Jamboree", displayName: "x" })).toBe("Jamboree");
    expect(deriveParentEventTitle({})).toBeUndefined();
  });
});

describe("portable details", () => {
  it.each([
    ["file:///home/coach/a.mp4", true],
    ["C:\\Film", true],
    ["at c:/film", true],
    ["\\\\server\\share", true],
    ["/home/coach", true],
    ["see (/tmp)", true],
    ["AB:/x", false],
    ["2024/25", false],
    ["Eagles / Lions", false],
  ])("%j looks like a path: %s", (text, expected) => {
    expect(isPathLike(text)).toBe(expected);
  });

  it("keeps only the portable members that are not paths", () => {
    expect(
      gameMetadataFromPackage({ displayName: " Week 1 ", opponent: "C:\\film\\lions", localTeamId: "team_x", ziziCategory: "clinic", notes: "n" }),
    ).toEqual({ displayName: "Week 1", ziziCategory: "clinicTeaching" });
    expect(gameMetadataFromPackage(null)).toEqual({});
  });
});
