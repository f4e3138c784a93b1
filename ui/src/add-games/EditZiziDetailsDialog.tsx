// The Edit Zizi Details dialog of one library film: its saved details, falling back to what its
// path reveals, edited and handed to the root component's save. Only the film's saved details
// change; its files stay where they are.
import { useEffect, useMemo, useState } from "react";
import type { Dispatch, FormEvent, SetStateAction } from "react";
import { Button } from "../primitives/Button";
import { Dialog } from "../primitives/Dialog";
import type { StatusMessage } from "../records/statusMessage";
import { seasonLabelForDate, seasonLabelOptions, sportSeasonLabel } from "./detection";
import { ChoiceSelect, Field, LevelField, SeasonField, sportChoices, ZiziTypeField } from "./GameDetailsFields";
import { homeAwayOptions, navigationModeOptions } from "./reviewEdits";
import {
  formWithCategory,
  formWithDate,
  formWithNavigationMode,
  formWithSport,
  formWithZiziType,
  levelOptionsListId,
  savedCategoryOptions,
  titlePlaceholder,
  ziziDetailsFormFor,
  type DefaultTeamContext,
  type ZiziDetailsFilm,
  type ZiziDetailsForm,
  type ZiziDetailsSummary,
} from "./ziziDetailsForm";
import "./addGamesReview.css";

export interface EditZiziDetailsDialogProps {
  game: ZiziDetailsFilm;
  metadataSummary?: ZiziDetailsSummary;
  organizationContext?: DefaultTeamContext;
  isSaving: boolean;
  message: StatusMessage | null;
  onCancel(): void;
  onSave(form: ZiziDetailsForm): void;
}

/** The editable details; each change goes through `setForm`. */
function DetailsFieldGrid({
  form,
  setForm,
  isSaving,
  isCustomSeason,
  onCustomSeason,
  levelListId,
}: {
  form: ZiziDetailsForm;
  setForm: Dispatch<SetStateAction<ZiziDetailsForm>>;
  isSaving: boolean;
  isCustomSeason: boolean;
  onCustomSeason(isCustom: boolean): void;
  levelListId: string;
}) {
  const seasonOptions = useMemo(
    () =>
      seasonLabelOptions(form.sportProfileId, {
        extraSeasons: [form.seasonLabel, seasonLabelForDate(form.sportProfileId, form.gameDate)],
      }),
    [form.sportProfileId, form.seasonLabel, form.gameDate],
  );
  const update = (patch: Partial<ZiziDetailsForm>) => setForm((current) => ({ ...current, ...patch }));

  return (
    <div className="add-game-field-grid">
      <Field label="Content Type" help="Used only to organize film inside Velic Zizi.">
        <ChoiceSelect
          value={form.ziziCategory}
          options={savedCategoryOptions}
          disabled={isSaving}
          onChange={(value) => setForm(formWithCategory(form, value))}
        />
      </Field>
      <ZiziTypeField
        scope={form.ziziScope}
        section={form.ziziSection}
        disabled={isSaving}
        onChange={(value) => setForm(formWithZiziType(form, value))}
      />
      {form.ziziScope === "event" ? (
        <Field label="Game/Event Title" help="Used later to group game and scout film together.">
          <input
            type="text"
            value={form.parentEventTitle}
            placeholder={titlePlaceholder(form)}
            disabled={isSaving}
            onChange={(event) => update({ parentEventTitle: event.target.value })}
          />
        </Field>
      ) : null}
      <Field label="Display Name">
        <input type="text" value={form.displayName} disabled={isSaving} onChange={(event) => update({ displayName: event.target.value })} />
      </Field>
      <Field label="Sport">
        <ChoiceSelect
          value={form.sportProfileId}
          options={sportChoices}
          disabled={isSaving}
          onChange={(value) => setForm(formWithSport(form, value))}
        />
      </Field>
      <SeasonField
        id="zizi-details-season"
        seasonLabel={form.seasonLabel}
        isCustom={isCustomSeason}
        options={seasonOptions}
        disabled={isSaving}
        placeholder={sportSeasonLabel(form.sportProfileId)}
        help="Changing this moves the item in the sidebar only."
        onCustomChange={onCustomSeason}
        onChange={(seasonLabel) => update({ seasonLabel })}
      />
      <Field label="Date">
        <input type="date" value={form.gameDate} disabled={isSaving} onChange={(event) => setForm(formWithDate(form, event.target.value))} />
      </Field>
      <Field label="Opponent/Event">
        <input type="text" value={form.opponent} disabled={isSaving} onChange={(event) => update({ opponent: event.target.value })} />
      </Field>
      <Field label="Our Team" help="Your team. Opponent/Event is tracked separately.">
        <input
          type="text"
          placeholder="Our team"
          value={form.ourTeam}
          disabled={isSaving}
          onChange={(event) => update({ ourTeam: event.target.value })}
        />
      </Field>
      <LevelField
        listId={levelListId}
        value={form.level}
        disabled={isSaving}
        onChange={(level) => update({ level })}
      />
      <Field label="Location">
        <input type="text" value={form.location} disabled={isSaving} onChange={(event) => update({ location: event.target.value })} />
      </Field>
      <Field label="Home/Away/Neutral">
        <ChoiceSelect
          value={form.homeAwayNeutral}
          options={homeAwayOptions}
          disabled={isSaving}
          onChange={(homeAwayNeutral) => update({ homeAwayNeutral })}
        />
      </Field>
      <Field label="Navigation Mode">
        <ChoiceSelect
          value={form.playbackNavigationMode}
          options={navigationModeOptions}
          disabled={isSaving}
          onChange={(value) => setForm(formWithNavigationMode(form, value))}
        />
      </Field>
      <Field label="Source" help="Source media files are not changed by this editor.">
        <input
          type="text"
          readOnly
          disabled
          value={form.sourceMode === "copied" ? "Copied into Velic Zizi storage" : "Linked from current location"}
        />
      </Field>
    </div>
  );
}

export function EditZiziDetailsDialog(props: EditZiziDetailsDialogProps) {
  const { game, metadataSummary, organizationContext, isSaving, message } = props;
  const [form, setForm] = useState<ZiziDetailsForm>(() => ziziDetailsFormFor(game, metadataSummary, organizationContext));
  const [isCustomSeason, setCustomSeason] = useState(false);
  const defaultOurTeam = organizationContext?.defaultOurTeam;
  const defaultOrganizationName = organizationContext?.defaultOrganizationName;

  // Built again when the film, its saved summary or the team defaults change while open.
  useEffect(() => {
    setForm(ziziDetailsFormFor(game, metadataSummary, { defaultOurTeam, defaultOrganizationName }));
    setCustomSeason(false);
  }, [game, metadataSummary, defaultOurTeam, defaultOrganizationName]);

  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (!isSaving) props.onSave(form);
  };

  return (
    <Dialog
      titleId="zizi-details-title"
      className="zizi-details-dialog"
      aria-label="Edit Zizi Details"
      closeOnBackdrop
      isBusy={isSaving}
      onClose={props.onCancel}
      onSubmit={submit}
    >
      <header className="zizi-details-header">
        <p className="add-games-review-eyebrow">Zizi metadata</p>
        <h2 id="zizi-details-title">Edit Zizi Details</h2>
        <p className="zizi-details-path" title={game.path}>
          {game.path}
        </p>
      </header>
      <DetailsFieldGrid
        form={form}
        setForm={setForm}
        isSaving={isSaving}
        isCustomSeason={isCustomSeason}
        onCustomSeason={setCustomSeason}
        levelListId={levelOptionsListId(game.path)}
      />
      <p className="zizi-details-note">
        These changes update Velic Zizi's saved metadata only. Video files, folders, and spreadsheets stay exactly where they are.
      </p>
      {message ? (
        <p className={`import-notice ${message.tone}`} role={message.tone === "warning" ? "alert" : "status"} data-key={message.key}>
          {message.message}
        </p>
      ) : null}
      <footer className="add-games-review-actions">
        <Button variant="secondary" disabled={isSaving} onClick={props.onCancel}>
          Cancel
        </Button>
        <Button variant="primary" type="submit" disabled={isSaving}>
          {isSaving ? "Saving..." : "Save Details"}
        </Button>
      </footer>
    </Dialog>
  );
}
