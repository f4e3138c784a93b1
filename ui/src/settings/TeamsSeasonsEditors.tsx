// The organisation and team editors of Teams & Seasons, and the film type select they share
// with the other categories.
import { useCallback, useId } from "react";
import { sportProfiles } from "../breakdown/sportProfiles";
import { Button } from "../primitives/Button";
import { isSportProfileId } from "../records/sportProfileId";
import type { Organization } from "../records/teamRecords";
import { ziziTypeOptions } from "../records/ziziTypes";
import type { EditorMode, OrganizationDraft, TeamDraft } from "./teamsSeasons";

function EditorFooter({ saveLabel, isSaving, onSave, onCancel }: { saveLabel: string; isSaving: boolean; onSave(): void; onCancel(): void }) {
  return (
    <div className="workspace-settings-actions">
      <Button disabled={isSaving} onClick={onSave}>
        {saveLabel}
      </Button>
      <Button variant="secondary" disabled={isSaving} onClick={onCancel}>
        Cancel
      </Button>
    </div>
  );
}

function EditorError({ error }: { error: string }) {
  return error ? <p className="workspace-settings-message import-notice warning">{error}</p> : null;
}

export function OrganizationEditor({
  mode,
  draft,
  error,
  isSaving,
  onChange,
  onSave,
  onCancel,
}: {
  mode: EditorMode;
  draft: OrganizationDraft;
  error: string;
  isSaving: boolean;
  onChange(changes: Partial<OrganizationDraft>): void;
  onSave(): void;
  onCancel(): void;
}) {
  const ids = useId();
  const title = mode === "add" ? "Add Organization" : "Edit Organization";
  return (
    <div className="workspace-organization-editor" role="group" aria-label={`${mode === "add" ? "Add" : "Edit"} organization`}>
      <div className="workspace-team-editor-heading">
        <h4>{title}</h4>
        <p>Local organization names help separate old film from different schools or clubs.</p>
      </div>
      <div className="workspace-settings-grid">
        <div className="workspace-settings-field">
          <label htmlFor={`${ids}-name`}>Organization / School name</label>
          <input
            id={`${ids}-name`}
            type="text"
            required
            placeholder="Wexmoor High School"
            value={draft.displayName}
            disabled={isSaving}
            onChange={(event) => onChange({ displayName: event.target.value })}
          />
        </div>
        <div className="workspace-settings-field">
          <label htmlFor={`${ids}-aliases`}>Aliases</label>
          <textarea
            id={`${ids}-aliases`}
            placeholder="Wexmoor, WHS"
            value={draft.aliasesText}
            disabled={isSaving}
            onChange={(event) => onChange({ aliasesText: event.target.value })}
          />
        </div>
      </div>
      <EditorError error={error} />
      <EditorFooter saveLabel="Save Organization" isSaving={isSaving} onSave={onSave} onCancel={onCancel} />
    </div>
  );
}

export function TeamEditor({
  mode,
  draft,
  organizations,
  error,
  isSaving,
  onChange,
  onSave,
  onCancel,
}: {
  mode: EditorMode;
  draft: TeamDraft;
  organizations: readonly Organization[];
  error: string;
  isSaving: boolean;
  onChange(changes: Partial<TeamDraft>): void;
  onSave(): void;
  onCancel(): void;
}) {
  const ids = useId();
  const choices = organizations.filter((organization) => !organization.archived);
  const setType = useCallback((value: string) => onChange({ defaultZiziTypeValue: value as TeamDraft["defaultZiziTypeValue"] }), [onChange]);
  return (
    <div className="workspace-team-editor" role="group" aria-label={`${mode === "add" ? "Add" : "Edit"} team`}>
      <div className="workspace-team-editor-heading">
        <h4>{mode === "add" ? "Add Team" : "Edit Team"}</h4>
        <p>Saved locally. Shared teams and account permissions are planned for a later version.</p>
      </div>
      <div className="workspace-settings-grid">
        <div className="workspace-settings-field">
          <label htmlFor={`${ids}-organization`}>Organization / School</label>
          <select
            id={`${ids}-organization`}
            value={choices.length === 0 ? "" : draft.localOrganizationId}
            disabled={isSaving || choices.length === 0}
            onChange={(event) => onChange({ localOrganizationId: event.target.value })}
          >
            {choices.length === 0 ? <option value="">Add an organization first</option> : null}
            {choices.map((organization) => (
              <option key={organization.localOrganizationId} value={organization.localOrganizationId}>
                {organization.displayName}
              </option>
            ))}
          </select>
        </div>
        <div className="workspace-settings-field">
          <label htmlFor={`${ids}-name`}>Team name</label>
          <input
            id={`${ids}-name`}
            type="text"
            required
            placeholder="Wexmoor"
            value={draft.displayName}
            disabled={isSaving}
            onChange={(event) => onChange({ displayName: event.target.value })}
          />
        </div>
        <div className="workspace-settings-field">
          <label htmlFor={`${ids}-sport`}>Sport</label>
          <select
            id={`${ids}-sport`}
            value={draft.sportProfileId}
            disabled={isSaving}
            onChange={(event) => {
              const value = event.target.value;
              if (isSportProfileId(value)) onChange({ sportProfileId: value });
            }}
          >
            {sportProfiles.map((profile) => (
              <option key={profile.id} value={profile.id}>
                {profile.label}
              </option>
            ))}
          </select>
        </div>
        <div className="workspace-settings-field">
          <label htmlFor={`${ids}-level`}>Level</label>
          <input
            id={`${ids}-level`}
            type="text"
            list="workspace-settings-level-options"
            placeholder="Varsity"
            value={draft.level}
            disabled={isSaving}
            onChange={(event) => onChange({ level: event.target.value })}
          />
        </div>
        <div className="workspace-settings-field">
          <label htmlFor={`${ids}-navigation`}>Default navigation mode</label>
          <select
            id={`${ids}-navigation`}
            value={draft.defaultNavigationMode}
            disabled={isSaving}
            onChange={(event) => {
              const value = event.target.value;
              onChange({ defaultNavigationMode: value === "clips" || value === "time" ? value : "" });
            }}
          >
            <option value="">Auto-detect</option>
            <option value="clips">Clips</option>
            <option value="time">Time</option>
          </select>
        </div>
        <div className="workspace-settings-field">
          <label htmlFor={`${ids}-type`}>Default film type</label>
          <ZiziTypeSelect id={`${ids}-type`} value={draft.defaultZiziTypeValue} disabled={isSaving} onChange={setType} />
        </div>
        <div className="workspace-settings-field full-span">
          <label htmlFor={`${ids}-aliases`}>Aliases</label>
          <textarea
            id={`${ids}-aliases`}
            placeholder="Wexmoor, Wexmoor High School, WHS"
            aria-describedby={`${ids}-aliases-hint`}
            value={draft.aliasesText}
            disabled={isSaving}
            onChange={(event) => onChange({ aliasesText: event.target.value })}
          />
          <small id={`${ids}-aliases-hint`}>Aliases help Velic Zizi tell your team from the opponent in folder names.</small>
        </div>
      </div>
      <EditorError error={error} />
      <EditorFooter saveLabel="Save Team" isSaving={isSaving} onSave={onSave} onCancel={onCancel} />
    </div>
  );
}

/** A film type select: "No default", "Custom advanced setting" only while it is the value, then the ten types. */
export function ZiziTypeSelect({
  id,
  value,
  disabled,
  describedBy,
  onChange,
}: {
  id: string;
  value: string;
  disabled: boolean;
  describedBy?: string;
  onChange(value: string): void;
}) {
  return (
    <select id={id} value={value} disabled={disabled} aria-describedby={describedBy} onChange={(event) => onChange(event.target.value)}>
      <option value="">No default</option>
      {value === "custom" ? <option value="custom">Custom advanced setting</option> : null}
      {ziziTypeOptions.map((option) => (
        <option key={option.value} value={option.value}>
          {option.label}
        </option>
      ))}
    </select>
  );
}
