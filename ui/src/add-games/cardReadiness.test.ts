import { describe, expect, it } from "vitest";
import { buildAddGameCard, type AddGameCard, type ImportCandidateFolder } from "./cards";
import { computeCardStatus, demoteIfBlocked, isReadyForAdding, readyBlocker } from "./cardReadiness";

const files = (folder: string, ...names: string[]) => names.map((name) => ({ name, path: `${folder}/${name}` }));

function card(folder: string, names: string[], extra: Partial<ImportCandidateFolder> = {}): AddGameCard {
  return buildAddGameCard({ folderPath: folder, rootPath: "/film", files: files(folder, ...names), ...extra });
}

describe("readiness", () => {
  const twoBreakdowns = card("/film/Week 1 vs North", ["Clip 001.mp4", "a.csv", "b.csv"]);
  const ready = { ...card("/film/Football/Week 1 vs North", ["Clip 001.mp4"]) };

  it.each([
    ["an excluded card", { ...ready, isExcluded: true }, "This card is excluded. Include it before marking Ready."],
    ["a card without video", card("/film/Empty", []), "No supported video files were found."],
    ["two breakdowns, none chosen", twoBreakdowns, "Choose one breakdown file before marking Ready."],
    ["two breakdowns, one chosen", { ...twoBreakdowns, selectedBreakdownFilePath: "/film/Week 1 vs North/a.csv" }, undefined],
    ["a complete card", ready, undefined],
  ])("readyBlocker: %s", (_, given, blocker) => {
    expect(readyBlocker(given)).toBe(blocker);
  });

  it.each([
    ["complete", ready, "ready"],
    ["no sport", card("/film/Week 1 vs North", ["Clip 001.mp4"]), "needsReview"],
    ["unknown category", { ...ready, detectedMetadata: { ...ready.detectedMetadata, ziziCategory: "unknown" as const } }, "needsReview"],
    ["invalid stays invalid", { ...ready, status: "invalid" as const }, "invalid"],
    ["breakdown not chosen", twoBreakdowns, "needsReview"],
  ])("computeCardStatus: %s", (_, given, status) => {
    expect(computeCardStatus(given)).toBe(status);
  });

  it("demotes a Ready card with a blocker and leaves other cards alone", () => {
    const blocked = { ...ready, breakdownFiles: twoBreakdowns.breakdownFiles, selectedBreakdownFilePath: undefined };
    expect(demoteIfBlocked(blocked)).toMatchObject({ isReady: false, status: "needsReview" });
    expect(demoteIfBlocked(ready)).toBe(ready);
    const excluded = { ...blocked, isExcluded: true, status: "excluded" as const };
    expect(demoteIfBlocked(excluded)).toBe(excluded);
    expect(isReadyForAdding(ready)).toBe(true);
    expect(isReadyForAdding(blocked)).toBe(false);
  });
});
