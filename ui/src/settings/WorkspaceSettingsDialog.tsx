// The Workspace Settings dialog: seven categories over one draft of the settings and the
// appearance, handed to the root component together by "Save Settings".
import { useCallback, useEffect, useId, useMemo, useReducer, useRef, useState } from "react";
import type { Dispatch, FormEvent, ReactNode } from "react";
import type { AppearancePreference } from "../appearance/appearance";
import { VideoExportSetupSection } from "../ffmpeg-setup/VideoExportSetupSection";
import { Button } from "../primitives/Button";
import { Dialog } from "../primitives/Dialog";
import { FeedbackNotice } from "../primitives/FeedbackNotice";
import type { StatusMessage } from "../records/statusMessage";
import type { WorkspaceSettings } from "../records/workspaceSettings";
import { AdvancedCategory, ExportCategory, GeneralCategory, HelpTutorialSection, ZiziStorageCategory } from "./PreferenceCategories";
import { ScrolledRegionWarmUp } from "./ScrolledRegionWarmUp";
import { draftAfterSettingsChange, saveHintText, settingsCategories, settingsDirty, type OpenEditor, type SettingsCategoryId } from "./settingsRules";
import { TeamsSeasonsCategory } from "./TeamsSeasonsCategory";
import {
  initialSettingsDraftState,
  isEditorOpen,
  settingsDraftReducer,
  type DraftUpdate,
  type SettingsDraftAction,
  type SettingsDraftState,
  type TeamsEditors,
} from "./teamsSeasonsReducer";
import "./workspaceSettings.css";

export interface WorkspaceSettingsDialogProps {
  initialCategory?: SettingsCategoryId;
  /** The stored settings; null while they load. */
  settings: WorkspaceSettings | null;
  appearancePreference: AppearancePreference;
  message: StatusMessage | null;
  isSaving: boolean;
  libraryRoots: readonly string[];
  videoExportStatusLabel: string;
  videoExportStatusDetail: string;
  videoExportFfmpegPath: string;
  isVideoExportAvailable: boolean;
  isCheckingVideoExport: boolean;
  backupExportMessage: StatusMessage | null;
  onCancel(): void;
  onSave(settings: WorkspaceSettings, appearance: AppearancePreference): void;
  onChooseDirectory(title: string): Promise<string>;
  onChooseFfmpeg(): void;
  onRefreshVideoExportAvailability(): void;
  onRefreshLibraries(): void;
  onResetLibraries(): void;
  onExportDataBackup(): void;
  onOpenTutorial(): void;
  /**
   * Mount points of the Help and About categories' sections that come from the update and help
   * subsystems. `renderUpdatesSection` gets whether installing an update must wait (a save runs,
   * unsaved changes or an open editor).
   */
  renderUpdatesSection?: (installBlocked: boolean) => ReactNode;
  helpContent?: ReactNode;
  aboutSection?: ReactNode;
}

function openEditorOf(editors: TeamsEditors): OpenEditor {
  if (editors.organization) return "organization";
  if (editors.team) return "team";
  if (editors.season) return "season";
  return null;
}

/** A key that changes whenever another editor (or another record's editor) opens. */
function openEditorKey(editors: TeamsEditors): string {
  if (editors.organization) return `organization:${editors.organization.draft.localOrganizationId}`;
  if (editors.team) return `team:${editors.team.draft.localTeamId}`;
  if (editors.season) return `season:${editors.season.teamId}`;
  return "";
}

/** What a category's contents need of the dialog's state and props. */
interface CategoryContext {
  category: SettingsCategoryId;
  draft: WorkspaceSettings;
  draftAppearance: AppearancePreference;
  setDraftAppearance: (appearance: AppearancePreference) => void;
  setDraft: (update: DraftUpdate) => void;
  setCategory: (category: SettingsCategoryId) => void;
  editors: TeamsEditors;
  collapsedOrganizations: SettingsDraftState["collapsedOrganizations"];
  dispatch: Dispatch<SettingsDraftAction>;
  dirty: boolean;
  editorOpen: boolean;
  props: WorkspaceSettingsDialogProps;
}

/** The shown category's contents over the draft. */
function categoryContents(context: CategoryContext): ReactNode {
  const { category, draft, draftAppearance, setDraftAppearance, setDraft, setCategory, editors, dirty, editorOpen, props } = context;
  const { isSaving, isCheckingVideoExport } = props;
  const { collapsedOrganizations, dispatch } = context;
  switch (category) {
    case "general":
      return <GeneralCategory draftAppearance={draftAppearance} isSaving={isSaving} onChangeAppearance={setDraftAppearance} />;
    case "teams":
      return (
        <TeamsSeasonsCategory
          draft={draft}
          isSaving={isSaving}
          editors={editors}
          collapsedOrganizations={collapsedOrganizations}
          dispatch={dispatch}
        />
      );
    case "zizi":
      return (
        <ZiziStorageCategory
          draft={draft}
          setDraft={setDraft}
          isSaving={isSaving}
          libraryRoots={props.libraryRoots}
          onRefreshLibraries={props.onRefreshLibraries}
          onChooseDirectory={props.onChooseDirectory}
          onShowCategory={setCategory}
        />
      );
    case "export":
      return (
        <ExportCategory
          videoExportSection={
            <VideoExportSetupSection
              isReady={props.isVideoExportAvailable}
              isChecking={isCheckingVideoExport}
              isSaving={isSaving}
              onChoose={props.onChooseFfmpeg}
              onCheck={props.onRefreshVideoExportAvailability}
            />
          }
          draft={draft}
          setDraft={setDraft}
          isSaving={isSaving}
          backupExportMessage={props.backupExportMessage}
          onExportDataBackup={props.onExportDataBackup}
        />
      );
    case "help":
      return (
        <>
          {props.renderUpdatesSection?.(isSaving || dirty || editorOpen)}
          <HelpTutorialSection
            draft={draft}
            setDraft={setDraft}
            isSaving={isSaving}
            isBlocked={dirty || editorOpen}
            onOpenTutorial={props.onOpenTutorial}
          />
          {props.helpContent}
        </>
      );
    case "about":
      return props.aboutSection ?? null;
    case "advanced":
      return (
        <AdvancedCategory
          draft={draft}
          setDraft={setDraft}
          isSaving={isSaving}
          videoExportStatusLabel={props.videoExportStatusLabel}
          videoExportStatusDetail={props.videoExportStatusDetail}
          videoExportFfmpegPath={props.videoExportFfmpegPath}
          onRefreshLibraries={props.onRefreshLibraries}
          onResetLibraries={props.onResetLibraries}
          onShowCategory={setCategory}
        />
      );
    default: {
      const unknownCategory: never = category;
      return unknownCategory;
    }
  }
}

export function WorkspaceSettingsDialog(props: WorkspaceSettingsDialogProps) {
  const { settings, appearancePreference, message, isSaving, isCheckingVideoExport } = props;
  const titleId = useId();
  const [category, setCategory] = useState<SettingsCategoryId>(props.initialCategory ?? "general");
  const [{ draft, editors, collapsedOrganizations }, dispatch] = useReducer(settingsDraftReducer, settings, initialSettingsDraftState);
  const setDraft = useCallback((update: DraftUpdate) => dispatch({ kind: "updateDraft", update }), []);
  const [draftAppearance, setDraftAppearance] = useState<AppearancePreference>(appearancePreference);

  // New settings replace the draft and close the editors, unless only the chosen FFmpeg changed.
  const [seenSettings, setSeenSettings] = useState(settings);
  if (seenSettings !== settings) {
    setSeenSettings(settings);
    const next = draftAfterSettingsChange(seenSettings, settings, draft);
    dispatch({ kind: "replaceDraft", draft: next.draft, keepEditors: next.kept });
  }
  const [seenAppearance, setSeenAppearance] = useState(appearancePreference);
  if (seenAppearance !== appearancePreference) {
    setSeenAppearance(appearancePreference);
    setDraftAppearance(appearancePreference);
  }

  // The compositor's warm-up runs while the dialog opens on another category than Teams & Seasons,
  // and ends for good once it is done or Teams & Seasons shows, whose list then pays for itself.
  const [warmUpOver, setWarmUpOver] = useState(category === "teams");
  if (category === "teams" && !warmUpOver) setWarmUpOver(true);
  const endWarmUp = useCallback(() => setWarmUpOver(true), []);

  const dirty = useMemo(
    () => settingsDirty(settings, draft, appearancePreference, draftAppearance),
    [settings, draft, appearancePreference, draftAppearance],
  );
  const openEditor = openEditorOf(editors);
  const editorOpen = isEditorOpen(editors);
  const canSave = draft !== null && !isSaving && !isCheckingVideoExport && !editorOpen;

  // The first single-line field of an open editor takes the focus on Teams & Seasons.
  const contentRef = useRef<HTMLDivElement | null>(null);
  const editorKey = openEditorKey(editors);
  useEffect(() => {
    if (category !== "teams" || editorKey === "") return;
    const editor = contentRef.current?.querySelector(".workspace-organization-editor, .workspace-team-editor, .workspace-season-editor");
    editor?.querySelector<HTMLInputElement>("input:not([type='checkbox'])")?.focus();
  }, [category, editorKey]);

  function submitSettings(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    if (!canSave || !draft) return;
    props.onSave(draft, draftAppearance);
  }

  const categoryButtonId = (id: SettingsCategoryId) => `settings-category-${id}`;

  const pending = editorOpen || dirty;
  return (
    <Dialog
      titleId={titleId}
      aria-label="Workspace Settings"
      className="workspace-settings-dialog"
      tourId="workspace-settings"
      isBusy={isSaving}
      closeOnBackdrop
      onClose={props.onCancel}
      onSubmit={submitSettings}
    >
      <header className="workspace-settings-header">
        <div>
          <p className="eyebrow">Local setup</p>
          <h2 id={titleId}>Workspace Settings</h2>
          <p>Set helpful defaults for this computer. Velic Zizi does not move or change your film files.</p>
        </div>
        <Button
          variant="tertiary"
          className="app-info-close"
          aria-label="Close Workspace Settings"
          title="Close Workspace Settings"
          disabled={isSaving}
          onClick={props.onCancel}
        >
          Close
        </Button>
      </header>
      {draft === null ? (
        <FeedbackNotice className="workspace-settings-loading" tone="neutral" role="status">
          Loading settings...
        </FeedbackNotice>
      ) : (
        <div className="workspace-settings-layout">
          <nav className="workspace-settings-nav" aria-label="Settings categories">
            {settingsCategories.map((entry) => (
              <button
                key={entry.id}
                type="button"
                id={categoryButtonId(entry.id)}
                className="workspace-settings-category"
                aria-pressed={entry.id === category}
                aria-controls="workspace-settings-content"
                onClick={() => setCategory(entry.id)}
              >
                {entry.label}
              </button>
            ))}
          </nav>
          {warmUpOver ? null : <ScrolledRegionWarmUp onDone={endWarmUp} />}
          <div
            key={category}
            ref={contentRef}
            id="workspace-settings-content"
            className="workspace-settings-body"
            role="region"
            aria-labelledby={categoryButtonId(category)}
            tabIndex={0}
          >
            {categoryContents({
              category,
              draft,
              draftAppearance,
              setDraftAppearance,
              setDraft,
              setCategory,
              editors,
              collapsedOrganizations,
              dispatch,
              dirty,
              editorOpen,
              props,
            })}
          </div>
        </div>
      )}
      {message ? (
        <FeedbackNotice className={`workspace-settings-message import-notice ${message.tone}`} tone={message.tone} role="status">
          {message.message}
        </FeedbackNotice>
      ) : null}
      <footer className="workspace-settings-footer">
        <p className={pending ? "workspace-settings-save-hint pending" : "workspace-settings-save-hint"} aria-live="polite">
          {saveHintText(openEditor, dirty)}
        </p>
        <Button variant="secondary" disabled={isSaving} onClick={props.onCancel}>
          Cancel
        </Button>
        <Button type="submit" disabled={!canSave}>
          {isSaving ? "Saving..." : "Save Settings"}
        </Button>
      </footer>
    </Dialog>
  );
}
