// The workspace settings' smaller records (workspace names, import defaults, library defaults,
// onboarding flags, export preferences): their types, their member rules, normalisation and the
// member-by-member patch.
import { normalizeZiziScope, normalizeZiziSection, type ZiziScope, type ZiziSection } from "./gameMetadata";
import type { NavigationMode } from "./gameData";
import { compact, hasOwn, isRecord, ownValue, type JsonRecord } from "./json";
import { settingsPath, settingsText } from "./settingsText";
import { knownSportProfileId, type SportProfileId } from "./sportProfileId";

export interface WorkspaceNames {
  workspaceName?: string;
  organizationName?: string;
  defaultTeamName?: string;
  defaultProgramName?: string;
}

export interface ImportDefaults {
  sportProfileId: SportProfileId;
  teamName?: string;
  level?: string;
  seasonLabel?: string;
  ziziScope?: ZiziScope;
  ziziSection?: ZiziSection;
  playbackNavigationMode?: NavigationMode;
}

export interface LibraryDefaults {
  rememberLastImportFolder: boolean;
  defaultLibraryRootPath?: string;
  defaultNewFolderRootPath?: string;
}

export interface OnboardingFlags {
  quickStartSeen: boolean;
  showQuickStartOnStartup: boolean;
}

export type CsvExportPreference = "tessaro" | "hudl";

export interface ExportPreferences {
  preferredCsvExportType?: CsvExportPreference;
  customFfmpegPath?: string;
}

export type Rule = (value: unknown) => unknown;
export type RecordRules = ReadonlyArray<readonly [string, Rule, "text" | "value"]>;

export const navigationMode: Rule = (value) => {
  const text = settingsText(value);
  return text === "clips" || text === "time" ? text : undefined;
};
const booleanValue: Rule = (value) => (typeof value === "boolean" ? value : undefined);
export const oneOf =
  (...allowed: string[]): Rule =>
  (value) => {
    const text = settingsText(value);
    return text !== undefined && allowed.includes(text) ? text : undefined;
  };

export const workspaceRules: RecordRules = [
  ["workspaceName", settingsText, "text"],
  ["organizationName", settingsText, "text"],
  ["defaultTeamName", settingsText, "text"],
  ["defaultProgramName", settingsText, "text"],
];
export const defaultsRules: RecordRules = [
  ["sportProfileId", knownSportProfileId, "value"],
  ["teamName", settingsText, "text"],
  ["level", settingsText, "text"],
  ["seasonLabel", settingsText, "text"],
  ["ziziScope", normalizeZiziScope, "value"],
  ["ziziSection", normalizeZiziSection, "value"],
  ["playbackNavigationMode", navigationMode, "value"],
];
export const libraryRules: RecordRules = [
  ["rememberLastImportFolder", booleanValue, "value"],
  ["defaultLibraryRootPath", settingsPath, "text"],
  ["defaultNewFolderRootPath", settingsPath, "text"],
];
export const onboardingRules: RecordRules = [
  ["quickStartSeen", booleanValue, "value"],
  ["showQuickStartOnStartup", booleanValue, "value"],
];
export const exportRules: RecordRules = [
  ["preferredCsvExportType", oneOf("tessaro", "hudl"), "value"],
  ["customFfmpegPath", settingsPath, "text"],
];

function applyRules(value: unknown, rules: RecordRules): JsonRecord {
  const result: JsonRecord = {};
  for (const [key, rule] of rules) {
    const member = rule(ownValue(value, key));
    if (member !== undefined) result[key] = member;
  }
  return result;
}

export function normalizeWorkspaceNames(value: unknown): WorkspaceNames {
  return applyRules(value, workspaceRules) as WorkspaceNames;
}

export function normalizeImportDefaults(value: unknown): ImportDefaults {
  const result = applyRules(value, defaultsRules);
  return { ...result, sportProfileId: (result.sportProfileId as SportProfileId | undefined) ?? "football" } as ImportDefaults;
}

export function normalizeLibraryDefaults(value: unknown): LibraryDefaults {
  const result = applyRules(value, libraryRules);
  return {
    rememberLastImportFolder: (result.rememberLastImportFolder as boolean | undefined) ?? true,
    ...compact({ defaultLibraryRootPath: result.defaultLibraryRootPath, defaultNewFolderRootPath: result.defaultNewFolderRootPath }),
  } as LibraryDefaults;
}

export function normalizeOnboarding(value: unknown): OnboardingFlags {
  const result = applyRules(value, onboardingRules);
  return {
    quickStartSeen: (result.quickStartSeen as boolean | undefined) ?? false,
    showQuickStartOnStartup: (result.showQuickStartOnStartup as boolean | undefined) ?? false,
  };
}

export function normalizeExportPreferences(value: unknown): ExportPreferences {
  return applyRules(value, exportRules) as ExportPreferences;
}

/**
 * Member-by-member patch of a smaller record: absent keeps, null clears, a blank text keeps,
 * a value that fails its rule keeps, anything else replaces.
 */
export function patchRecord(current: object, patch: unknown, rules: RecordRules): JsonRecord {
  const result: JsonRecord = { ...(current as JsonRecord) };
  if (!isRecord(patch)) return result;
  for (const [key, rule] of rules) {
    if (!hasOwn(patch, key)) continue;
    const value = patch[key];
    if (value === null) {
      delete result[key];
      continue;
    }
    const member = rule(value);
    if (member !== undefined) result[key] = member;
  }
  return result;
}
