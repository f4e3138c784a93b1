// The Workspace Settings dialog's rules over its draft: the categories, when the draft holds
// unsaved changes, the save hint, the film types and CSV flavours it offers, and the setters of
// the preference controls. Records in, records out; the same record back when nothing changes.
import type { NavigationMode } from "../records/gameData";
import { ziziScopes, ziziSectionForScope, ziziSections, type ZiziScope, type ZiziSection } from "../records/gameMetadata";
import { ziziTypeOptions, type ZiziTypeOption, type ZiziTypeValue } from "../records/ziziTypes";
import { sameJson } from "../records/json";
import type { WorkspaceSettings } from "../records/workspaceSettings";
import type { CsvExportPreference, ImportDefaults, LibraryDefaults } from "../records/settingsSections";

export type SettingsCategoryId = "general" | "teams" | "zizi" | "export" | "help" | "about" | "advanced";

export interface SettingsCategory {
  id: SettingsCategoryId;
  label: string;
}

export const settingsCategories: readonly SettingsCategory[] = [
  { id: "general", label: "General" },
  { id: "teams", label: "Teams & Seasons" },
  { id: "zizi", label: "Zizi & Storage" },
  { id: "export", label: "Export" },
  { id: "help", label: "Help" },
  { id: "about", label: "About" },
  { id: "advanced", label: "Advanced" },
];

// ---- Unsaved changes ----

/**
 * Two settings values are the same when both are absent, or when their JSON texts agree: a member
 * whose value is absent does not count, an empty text does.
 */
export function sameSettings(a: WorkspaceSettings | null | undefined, b: WorkspaceSettings | null | undefined): boolean {
  if (!a || !b) return !a && !b;
  return sameJson(a, b);
}

export function settingsDirty<Appearance extends string>(
  settings: WorkspaceSettings | null | undefined,
  draft: WorkspaceSettings | null | undefined,
  appearance: Appearance,
  draftAppearance: Appearance,
): boolean {
  return !sameSettings(settings, draft) || appearance !== draftAppearance;
}

export type OpenEditor = "organization" | "team" | "season" | null;

/** The footer's hint: an open editor first, then unsaved changes, else where settings live. */
export function saveHintText(openEditor: OpenEditor, dirty: boolean): string {
  switch (openEditor) {
    case "organization":
      return "Save or cancel the open organization in Teams & Seasons before saving Settings.";
    case "team":
      return "Save or cancel the open team in Teams & Seasons before saving Settings.";
    case "season":
      return "Save or cancel the open season in Teams & Seasons before saving Settings.";
    case null:
      return dirty ? "Unsaved changes. Click Save Settings to keep them after closing." : "Settings are saved locally on this computer.";
    default: {
      const unknownEditor: never = openEditor;
      return unknownEditor;
    }
  }
}

// ---- Film types and CSV flavours ----

/** What a film type select holds: nothing chosen, a stored pair that no row names, or a row. */
export type ZiziTypeSelection = "" | "custom" | ZiziTypeValue;

/** The film type of a stored scope and section: "" when neither is set, "custom" when no row has both. */
export function ziziTypeValue(scope: string | null | undefined, section: string | null | undefined): ZiziTypeSelection {
  if (!scope && !section) return "";
  const row = ziziTypeOptions.find((option) => option.ziziScope === scope && option.ziziSection === section);
  return row ? row.value : "custom";
}

export function ziziTypeOption(value: string): ZiziTypeOption | undefined {
  return ziziTypeOptions.find((option) => option.value === value);
}

export interface CsvExportTypeOption {
  value: CsvExportPreference;
  label: string;
}

export const csvExportTypeOptions: readonly CsvExportTypeOption[] = [
  { value: "tessaro", label: "Velic Zizi CSV" },
  { value: "hudl", label: "Hudl-compatible CSV" },
];

// ---- Setters of the preference controls ----

type Members<T> = { [K in keyof T]?: T[K] | undefined };

/** The record with the members set (undefined removes one); the same record when nothing changes. */
function withMembers<T extends object>(record: T, members: Members<T>): T {
  let next: T | undefined;
  for (const key of Object.keys(members) as (keyof T)[]) {
    const value = members[key];
    const present = Object.prototype.hasOwnProperty.call(record, key);
    if (value === undefined ? !present : present && record[key] === value) continue;
    next ??= { ...record };
    if (value === undefined) delete next[key];
    else next[key] = value as T[keyof T];
  }
  return next ?? record;
}

function withDefaults(settings: WorkspaceSettings, members: Members<ImportDefaults>): WorkspaceSettings {
  const defaults = withMembers(settings.defaults, members);
  return defaults === settings.defaults ? settings : { ...settings, defaults };
}

function withLibrary(settings: WorkspaceSettings, members: Members<LibraryDefaults>): WorkspaceSettings {
  const library = withMembers(settings.library, members);
  return library === settings.library ? settings : { ...settings, library };
}

/** "Default film type": "" removes scope and section, a row sets both, "custom" changes nothing. */
export function setDefaultZiziType(settings: WorkspaceSettings, value: string): WorkspaceSettings {
  if (value === "") return withDefaults(settings, { ziziScope: undefined, ziziSection: undefined });
  const row = ziziTypeOption(value);
  return row ? withDefaults(settings, { ziziScope: row.ziziScope, ziziSection: row.ziziSection }) : settings;
}

function isScope(value: string): value is ZiziScope {
  return (ziziScopes as readonly string[]).includes(value);
}

function isSection(value: string): value is ZiziSection {
  return (ziziSections as readonly string[]).includes(value);
}

/** "Zizi Scope": "" removes scope and section; a scope keeps the section it lists, else takes its default one. */
export function setDefaultZiziScope(settings: WorkspaceSettings, value: string): WorkspaceSettings {
  if (!isScope(value)) return withDefaults(settings, { ziziScope: undefined, ziziSection: undefined });
  return withDefaults(settings, { ziziScope: value, ziziSection: ziziSectionForScope(value, settings.defaults.ziziSection) });
}

/** "Zizi Section": a section sets it; "" removes it and leaves the scope. */
export function setDefaultZiziSection(settings: WorkspaceSettings, value: string): WorkspaceSettings {
  return withDefaults(settings, { ziziSection: isSection(value) ? value : undefined });
}

/** "Default navigation mode": "clips" or "time", anything else (Auto-detect) removes it. */
export function setDefaultNavigationMode(settings: WorkspaceSettings, value: string): WorkspaceSettings {
  const mode: NavigationMode | undefined = value === "clips" || value === "time" ? value : undefined;
  return withDefaults(settings, { playbackNavigationMode: mode });
}

export type FolderDefaultKey = "defaultLibraryRootPath" | "defaultNewFolderRootPath";

/** A folder field stores its text exactly as typed; normalising the settings trims it later. */
export function setFolderDefault(settings: WorkspaceSettings, key: FolderDefaultKey, text: string): WorkspaceSettings {
  return withLibrary(settings, { [key]: text });
}

export function setRememberLastImportFolder(settings: WorkspaceSettings, checked: boolean): WorkspaceSettings {
  return withLibrary(settings, { rememberLastImportFolder: checked });
}

export function setPreferredCsvExportType(settings: WorkspaceSettings, value: string): WorkspaceSettings {
  const option = csvExportTypeOptions.find((candidate) => candidate.value === value);
  if (!option || settings.export.preferredCsvExportType === option.value) return settings;
  return { ...settings, export: { ...settings.export, preferredCsvExportType: option.value } };
}

export function setShowQuickStartOnStartup(settings: WorkspaceSettings, checked: boolean): WorkspaceSettings {
  if (settings.onboarding.showQuickStartOnStartup === checked) return settings;
  return { ...settings, onboarding: { ...settings.onboarding, showQuickStartOnStartup: checked } };
}

/**
 * The draft after new settings came in. When they differ from the previous ones only in the
 * chosen FFmpeg path (stored at once by the Export section), the draft takes that path and keeps
 * every other edit (its save time follows too, so an untouched draft stays clean); any other
 * change replaces the draft. `kept` tells which happened.
 */
export function draftAfterSettingsChange(
  previous: WorkspaceSettings | null | undefined,
  next: WorkspaceSettings | null,
  draft: WorkspaceSettings | null,
): { draft: WorkspaceSettings | null; kept: boolean } {
  if (!previous || !next || !draft) return { draft: next, kept: false };
  const { customFfmpegPath: nextPath, ...nextExport } = next.export;
  const { customFfmpegPath: previousPath, ...previousExport } = previous.export;
  if (nextPath === previousPath) return { draft: next, kept: false };
  const withoutPath = (settings: WorkspaceSettings, rest: typeof nextExport) => ({ ...settings, updatedAt: "", export: rest });
  if (!sameJson(withoutPath(previous, previousExport), withoutPath(next, nextExport))) {
    return { draft: next, kept: false };
  }
  const { customFfmpegPath: _draftPath, ...draftExport } = draft.export;
  const exportPreferences = nextPath === undefined ? draftExport : { ...draftExport, customFfmpegPath: nextPath };
  return { draft: { ...draft, updatedAt: next.updatedAt, export: exportPreferences }, kept: true };
}
