// The preference categories of Workspace Settings: General, Zizi & Storage, the dialog's own
// sections of Export and Help, and Advanced. Controls edit the draft; the buttons named in their
// props act at once.
import { useId } from "react";
import type { Dispatch, ReactNode, SetStateAction } from "react";
import { normalizeAppearance, type AppearancePreference } from "../appearance/appearance";
import { Button } from "../primitives/Button";
import { ziziScopeHelp, ziziScopeOptions, ziziSectionsOfScope } from "../records/gameMetadata";
import type { StatusMessage } from "../records/statusMessage";
import type { WorkspaceSettings } from "../records/workspaceSettings";
import {
  csvExportTypeOptions,
  setDefaultNavigationMode,
  setDefaultZiziScope,
  setDefaultZiziSection,
  setDefaultZiziType,
  setFolderDefault,
  setPreferredCsvExportType,
  setRememberLastImportFolder,
  setShowQuickStartOnStartup,
  ziziTypeValue,
  type FolderDefaultKey,
  type SettingsCategoryId,
} from "./settingsRules";
import { ZiziTypeSelect } from "./TeamsSeasonsEditors";

type SetDraft = Dispatch<SetStateAction<WorkspaceSettings | null>>;

function change(setDraft: SetDraft, edit: (draft: WorkspaceSettings) => WorkspaceSettings) {
  setDraft((current) => (current ? edit(current) : current));
}

const compactButton = "app-info-compact-button";

function SectionHeading({ title, text }: { title: string; text: string }) {
  return (
    <div className="workspace-settings-section-heading">
      <h3>{title}</h3>
      <p>{text}</p>
    </div>
  );
}

// ---- General ----

export function GeneralCategory({
  draftAppearance,
  isSaving,
  onChangeAppearance,
}: {
  draftAppearance: AppearancePreference;
  isSaving: boolean;
  onChangeAppearance(appearance: AppearancePreference): void;
}) {
  const id = useId();
  return (
    <section className="workspace-settings-section" aria-label="Appearance">
      <SectionHeading title="Appearance" text="Choose how Velic Zizi looks on this computer." />
      <div className="workspace-settings-grid">
        <div className="workspace-settings-field">
          <label htmlFor={id}>Theme</label>
          <select
            id={id}
            value={draftAppearance}
            disabled={isSaving}
            aria-describedby="appearance-help"
            onChange={(event) => onChangeAppearance(normalizeAppearance(event.target.value))}
          >
            <option value="system">System — Follow system appearance</option>
            <option value="light">Light</option>
            <option value="dark">Dark</option>
          </select>
          <small id="appearance-help">Applies when you save Settings. Saved only on this computer.</small>
        </div>
      </div>
    </section>
  );
}

// ---- Zizi & Storage ----

const folderRows: ReadonlyArray<{ label: string; inputId: string; placeholder: string; pickerTitle: string; key: FolderDefaultKey }> = [
  {
    label: "Default library folder",
    inputId: "workspace-settings-library-root",
    placeholder: "Choose a folder",
    pickerTitle: "Choose Default Library Folder",
    key: "defaultLibraryRootPath",
  },
  {
    label: "New folder location",
    inputId: "workspace-settings-new-folder-root",
    placeholder: "Choose where New Folder should start",
    pickerTitle: "Choose Default New Folder Location",
    key: "defaultNewFolderRootPath",
  },
];

const rootOptionsId = "workspace-settings-library-root-options";

export function ZiziStorageCategory({
  draft,
  setDraft,
  isSaving,
  libraryRoots,
  onRefreshLibraries,
  onChooseDirectory,
  onShowCategory,
}: {
  draft: WorkspaceSettings;
  setDraft: SetDraft;
  isSaving: boolean;
  libraryRoots: readonly string[];
  onRefreshLibraries(): void;
  onChooseDirectory(title: string): Promise<string>;
  onShowCategory(category: SettingsCategoryId): void;
}) {
  const ids = useId();
  const hasRoots = libraryRoots.length > 0;

  async function chooseDefaultFolder(title: string, key: FolderDefaultKey) {
    const chosen = await onChooseDirectory(title);
    if (chosen) change(setDraft, (current) => setFolderDefault(current, key, chosen));
  }

  return (
    <>
      <section className="workspace-settings-section" aria-label="Import Defaults">
        <SectionHeading title="Import Defaults" text="Keep this simple unless most of your new film is organized the same way." />
        <div className="workspace-settings-grid">
          <div className="workspace-settings-field">
            <label htmlFor={`${ids}-navigation`}>Default navigation mode</label>
            <select
              id={`${ids}-navigation`}
              value={draft.defaults.playbackNavigationMode ?? ""}
              disabled={isSaving}
              aria-describedby={`${ids}-navigation-hint`}
              onChange={(event) => change(setDraft, (current) => setDefaultNavigationMode(current, event.target.value))}
            >
              <option value="">Auto-detect</option>
              <option value="clips">Clips</option>
              <option value="time">Time</option>
            </select>
            <small id={`${ids}-navigation-hint`}>Auto-detect lets Velic Zizi choose clips or time navigation from the film you add.</small>
          </div>
          <div className="workspace-settings-field">
            <label htmlFor={`${ids}-type`}>Default film type</label>
            <ZiziTypeSelect
              id={`${ids}-type`}
              value={ziziTypeValue(draft.defaults.ziziScope, draft.defaults.ziziSection)}
              disabled={isSaving}
              describedBy={`${ids}-type-hint`}
              onChange={(value) => change(setDraft, (current) => setDefaultZiziType(current, value))}
            />
            <small id={`${ids}-type-hint`}>Folder and date detection still win when Velic Zizi can identify the film automatically.</small>
          </div>
        </div>
      </section>
      <section className="workspace-settings-section" aria-label="Library and Storage">
        <SectionHeading title="Library & Storage" text="Velic Zizi does not move or change your original video files." />
        {hasRoots ? (
          <div className="workspace-settings-library-folders">
            <strong>Saved film folders</strong>
            <ul>
              {libraryRoots.map((root) => (
                <li key={root}>{root}</li>
              ))}
            </ul>
          </div>
        ) : (
          <p className="workspace-settings-muted">Use Add Game(s) in the sidebar to choose your film folders.</p>
        )}
        <div className="workspace-settings-actions">
          <Button variant="secondary" className={compactButton} onClick={onRefreshLibraries}>
            Refresh Libraries
          </Button>
          <Button variant="secondary" className={compactButton} onClick={() => onShowCategory("export")}>
            Backup Options
          </Button>
        </div>
        {hasRoots ? (
          <datalist id={rootOptionsId}>
            {libraryRoots.map((root) => (
              <option key={root} value={root} />
            ))}
          </datalist>
        ) : null}
        <div className="workspace-settings-grid compact">
          <label className="workspace-settings-check">
            <input
              type="checkbox"
              checked={draft.library.rememberLastImportFolder}
              disabled={isSaving}
              onChange={(event) => change(setDraft, (current) => setRememberLastImportFolder(current, event.target.checked))}
            />
            <span>Remember last import folder</span>
          </label>
        </div>
        <details className="workspace-settings-detail">
          <summary>Folder defaults</summary>
          <div className="workspace-settings-detail-body">
            <div className="workspace-settings-grid">
              {folderRows.map((row) => (
                <div className="workspace-settings-field path" key={row.key}>
                  <label htmlFor={row.inputId}>{row.label}</label>
                  <div className="workspace-settings-path-row">
                    <input
                      id={row.inputId}
                      type="text"
                      placeholder={row.placeholder}
                      list={hasRoots ? rootOptionsId : undefined}
                      value={draft.library[row.key] ?? ""}
                      disabled={isSaving}
                      onChange={(event) => {
                        const text = event.target.value;
                        change(setDraft, (current) => setFolderDefault(current, row.key, text));
                      }}
                    />
                    <Button
                      variant="secondary"
                      className="workspace-settings-inline-button"
                      aria-label={`Choose ${row.label}`}
                      disabled={isSaving}
                      onClick={() => void chooseDefaultFolder(row.pickerTitle, row.key)}
                    >
                      Choose
                    </Button>
                  </div>
                </div>
              ))}
            </div>
            <p className="workspace-settings-muted">These folders are where Velic Zizi starts when you choose or create a film folder.</p>
          </div>
        </details>
      </section>
    </>
  );
}

// ---- Export ----

export function ExportCategory({
  videoExportSection,
  draft,
  setDraft,
  isSaving,
  backupExportMessage,
  onExportDataBackup,
}: {
  /** The Video export section, shown first. */
  videoExportSection: ReactNode;
  draft: WorkspaceSettings;
  setDraft: SetDraft;
  isSaving: boolean;
  backupExportMessage: StatusMessage | null | undefined;
  onExportDataBackup(): void;
}) {
  const ids = useId();
  return (
    <>
      {videoExportSection}
      <section className="workspace-settings-section" aria-label="Zizi package exports">
        <div className="workspace-settings-section-heading">
          <h3>Zizi packages</h3>
        </div>
        <p className="workspace-settings-muted">
          Open a film and choose Export Zizi in the review toolbar. Velic Zizi Packages include original videos and breakdown data.
          Hudl-compatible Packages include individual clips with matching CSV data.
        </p>
        <p className="workspace-settings-muted">
          Copying existing clips and Velic Zizi Packages requires no video export setup. Creating clips from longer videos or
          rendering playlists requires video export to be Ready.
        </p>
      </section>
      <section className="workspace-settings-section" aria-label="CSV Export">
        <SectionHeading title="CSV Export" text="Available. Choose your preferred format for future export defaults." />
        <div className="workspace-settings-grid compact">
          <div className="workspace-settings-field">
            <label htmlFor={`${ids}-csv`}>Preferred CSV export</label>
            <select
              id={`${ids}-csv`}
              value={draft.export.preferredCsvExportType ?? "tessaro"}
              disabled={isSaving}
              aria-describedby={`${ids}-csv-hint`}
              onChange={(event) => change(setDraft, (current) => setPreferredCsvExportType(current, event.target.value))}
            >
              {csvExportTypeOptions.map((option) => (
                <option key={option.value} value={option.value}>
                  {option.label}
                </option>
              ))}
            </select>
            <small id={`${ids}-csv-hint`}>Saved for future export defaults. Current export buttons are unchanged.</small>
          </div>
        </div>
      </section>
      <section className="workspace-settings-section" aria-label="Data Backup Export">
        <SectionHeading title="Data Backup Export" text="Available. Back up your Velic Zizi data separately from your video files." />
        <div className="workspace-settings-actions">
          <Button variant="secondary" className={compactButton} data-tour-id="data-backup-export" onClick={onExportDataBackup}>
            Export Data Backup
          </Button>
        </div>
        {backupExportMessage ? (
          <p className={`import-notice ${backupExportMessage.tone}`} role="status">
            {backupExportMessage.message}
          </p>
        ) : null}
      </section>
    </>
  );
}

// ---- Help ----

export function HelpTutorialSection({
  draft,
  setDraft,
  isSaving,
  isBlocked,
  onOpenTutorial,
}: {
  draft: WorkspaceSettings;
  setDraft: SetDraft;
  isSaving: boolean;
  /** Unsaved changes or an open editor. */
  isBlocked: boolean;
  onOpenTutorial(): void;
}) {
  return (
    <section className="workspace-settings-section" aria-label="Help and Tutorial">
      <SectionHeading title="Help & Tutorial" text="Tutorial, Quick Start, keyboard shortcuts, and support for reviewing your film." />
      <label className="workspace-settings-check">
        <input
          type="checkbox"
          checked={draft.onboarding.showQuickStartOnStartup}
          disabled={isSaving}
          onChange={(event) => change(setDraft, (current) => setShowQuickStartOnStartup(current, event.target.checked))}
        />
        <span>Show Quick Start on startup when supported</span>
      </label>
      <div className="workspace-settings-actions">
        <Button
          variant="secondary"
          className={compactButton}
          disabled={isSaving || isBlocked}
          title={isBlocked ? "Save or cancel Settings before starting the tutorial" : "Start the Velic Zizi tutorial"}
          onClick={onOpenTutorial}
        >
          Start Tutorial
        </Button>
      </div>
      {isBlocked ? <p className="workspace-settings-muted">Save or cancel Settings before starting the tutorial.</p> : null}
    </section>
  );
}

// ---- Advanced ----

export function AdvancedCategory({
  draft,
  setDraft,
  isSaving,
  videoExportStatusLabel,
  videoExportStatusDetail,
  videoExportFfmpegPath,
  onRefreshLibraries,
  onResetLibraries,
  onShowCategory,
}: {
  draft: WorkspaceSettings;
  setDraft: SetDraft;
  isSaving: boolean;
  videoExportStatusLabel: string;
  videoExportStatusDetail: string;
  videoExportFfmpegPath: string;
  onRefreshLibraries(): void;
  onResetLibraries(): void;
  onShowCategory(category: SettingsCategoryId): void;
}) {
  const ids = useId();
  const scope = draft.defaults.ziziScope;
  return (
    <section className="workspace-settings-section" aria-label="Advanced and Troubleshooting">
      <SectionHeading title="Advanced / Troubleshooting" text="Details and recovery tools for troubleshooting." />
      <details className="workspace-settings-detail">
        <summary>Video export details</summary>
        <div className="workspace-settings-detail-body">
          <dl className="workspace-settings-status-grid">
            <dt>FFmpeg verification</dt>
            <dd>{videoExportStatusLabel}</dd>
          </dl>
          {videoExportFfmpegPath ? (
            <div className="ffmpeg-configured-path">
              <span>Local executable</span>
              <code title={videoExportFfmpegPath}>{videoExportFfmpegPath}</code>
            </div>
          ) : null}
          <p className="workspace-settings-muted">{videoExportStatusDetail}</p>
          <p className="workspace-settings-muted">The verified local choice is saved immediately and excluded from data backups.</p>
          <div className="workspace-settings-actions">
            <Button variant="secondary" className={compactButton} onClick={() => onShowCategory("export")}>
              Open Export Settings
            </Button>
          </div>
        </div>
      </details>
      <details className="workspace-settings-detail">
        <summary>Storage and recovery</summary>
        <div className="workspace-settings-detail-body">
          <p className="workspace-settings-muted">
            Saved data lives in Velic Zizi&apos;s app data folder on this computer. Automatic metadata backups contain saved Velic Zizi
            data only, not videos, spreadsheets, or device information.
          </p>
          <p className="workspace-settings-muted">
            Reset Libraries removes saved library folders and recent film from the sidebar. Source files and saved game data stay untouched.
          </p>
          <div className="workspace-settings-actions">
            <Button variant="secondary" className={compactButton} onClick={onRefreshLibraries}>
              Refresh Libraries
            </Button>
            <Button variant="secondary" className={`danger-subtle ${compactButton}`} onClick={onResetLibraries}>
              Reset Libraries
            </Button>
          </div>
        </div>
      </details>
      <details className="workspace-settings-detail">
        <summary>Advanced import fields</summary>
        <div className="workspace-settings-detail-body">
          <div className="workspace-settings-grid">
            <div className="workspace-settings-field">
              <label htmlFor={`${ids}-scope`}>Zizi Scope</label>
              <select
                id={`${ids}-scope`}
                value={scope ?? ""}
                disabled={isSaving}
                aria-describedby={`${ids}-scope-hint`}
                onChange={(event) => change(setDraft, (current) => setDefaultZiziScope(current, event.target.value))}
              >
                <option value="">No default</option>
                {ziziScopeOptions.map((option) => (
                  <option key={option.id} value={option.id}>
                    {option.label}
                  </option>
                ))}
              </select>
              <small id={`${ids}-scope-hint`}>{scope ? ziziScopeHelp(scope) : "Use this only when the simple film type is not specific enough."}</small>
            </div>
            <div className="workspace-settings-field">
              <label htmlFor={`${ids}-section`}>Zizi Section</label>
              <select
                id={`${ids}-section`}
                value={scope ? (draft.defaults.ziziSection ?? "") : ""}
                disabled={isSaving || !scope}
                aria-describedby={`${ids}-section-hint`}
                onChange={(event) => change(setDraft, (current) => setDefaultZiziSection(current, event.target.value))}
              >
                <option value="">No default</option>
                {scope
                  ? ziziSectionsOfScope(scope).map((option) => (
                      <option key={option.id} value={option.id}>
                        {option.label}
                      </option>
                    ))
                  : null}
              </select>
              <small id={`${ids}-section-hint`}>Zizi Section is saved only as a default for future imports.</small>
            </div>
          </div>
        </div>
      </details>
      <div className="workspace-settings-actions">
        <Button variant="secondary" className={compactButton} onClick={() => onShowCategory("help")}>
          Beta limitations
        </Button>
      </div>
    </section>
  );
}
