// The details fields of an open Add Game(s) card: what its film is, where it belongs, its
// matchup and how it is navigated. Every edit hands the changed card back.
import { useMemo } from "react";
import { ziziPlacementForCategory, ziziSectionForScope } from "../records/gameMetadata";
import type { AddGameCard } from "./cards";
import { seasonOptionsWithLastUsed, type LastUsedSeasons } from "./cardSeasons";
import { defaultEventTitle } from "./cardTeamContext";
import { contentTypeLabel, contentTypeOptions, isGameLikeCategory, sportSeasonLabel } from "./detection";
import { ChoiceSelect, Field, LevelField, SeasonField, sportChoices, ZiziTypeField, type Choice } from "./GameDetailsFields";
import {
  editContentType,
  editDate,
  editEventTitle,
  editMatchup,
  editNavigationMode,
  editSeason,
  editSourceFormat,
  editSport,
  editTeam,
  editText,
  editZiziType,
  homeAwayOptions,
  navigationModeOptions,
  sourceFormatOptions,
  type SeasonEdit,
} from "./reviewEdits";

const contentTypeChoices: readonly Choice[] = contentTypeOptions.map((option) => ({ value: option.id, label: option.label }));

export interface CardFieldGridProps {
  card: AddGameCard;
  seasonId: string;
  isCustomSeason: boolean;
  lastUsedSeason: string | undefined;
  onChange(card: AddGameCard): void;
  onSeasonChange(edit: (lastUsed: LastUsedSeasons) => SeasonEdit): void;
  onCustomSeason(id: string, isCustom: boolean): void;
}

/** The details fields of an open card. */
export function CardFieldGrid(props: CardFieldGridProps) {
  const { card, lastUsedSeason } = props;
  const details = card.detectedMetadata;
  const category = details.ziziCategory;
  const placement = ziziPlacementForCategory(category);
  const scope = details.ziziScope ?? placement.ziziScope;
  const section = ziziSectionForScope(scope, details.ziziSection ?? placement.ziziSection);
  // Drawn only while the card is open, so only an open card works out its season picker.
  const seasonOptions = useMemo(() => seasonOptionsWithLastUsed(card, lastUsedSeason), [card, lastUsedSeason]);
  const seasonHelp =
    card.trustedSeasonLabel !== undefined
      ? "Season from saved film or imported package."
      : card.seasonSignal === "current"
        ? "Using this team's current season. Change it for historical film."
        : card.seasonSignal === "confirmed"
          ? "Season selected for this film."
          : "Suggested from folder/date or recent use. Review before adding.";
  const categoryHelp =
    category === undefined || category === "unknown" || isGameLikeCategory(category)
      ? "Content Type helps organize film. You can add this as reviewable film if the video files are supported."
      : `Recognized as ${contentTypeLabel(category)} film. This can be added as reviewable film.`;
  const levelListId = `add-game-level-options-${card.id}`;
  const change = props.onChange;

  return (
    <div className="add-game-field-grid">
      <Field label="Content Type" help={categoryHelp}>
        <ChoiceSelect value={category ?? "unknown"} options={contentTypeChoices} onChange={(value) => change(editContentType(card, value))} />
      </Field>
      <ZiziTypeField scope={scope} section={section} onChange={(value) => change(editZiziType(card, value))} />
      {scope === "event" ? (
        <Field label="Game/Event Title" help="Used later to group game and scout film together.">
          <input
            type="text"
            value={details.parentEventTitle ?? ""}
            placeholder={defaultEventTitle(card)}
            onChange={(event) => change(editEventTitle(card, event.target.value))}
          />
        </Field>
      ) : null}
      <Field label="Display Name">
        <input
          type="text"
          value={details.displayName ?? ""}
          onChange={(event) => change(editText(card, "displayName", event.target.value))}
        />
      </Field>
      <Field label="Sport">
        <ChoiceSelect
          value={details.sportProfileId ?? ""}
          options={sportChoices}
          onChange={(value) => props.onSeasonChange((seasons) => editSport(card, value, seasons))}
        >
          <option value="">Choose during review</option>
        </ChoiceSelect>
      </Field>
      <SeasonField
        id={props.seasonId}
        seasonLabel={details.seasonLabel ?? ""}
        isCustom={props.isCustomSeason}
        options={seasonOptions}
        disabled={card.trustedSeasonLabel !== undefined}
        placeholder={sportSeasonLabel(details.sportProfileId ?? "generic")}
        help={seasonHelp}
        onCustomChange={(isCustom) => props.onCustomSeason(card.id, isCustom)}
        onChange={(value) => props.onSeasonChange((seasons) => editSeason(card, value, seasons))}
      />
      <Field label="Date">
        <input
          type="date"
          value={details.gameDate ?? ""}
          onChange={(event) => {
            const value = event.target.value;
            props.onSeasonChange((seasons) => editDate(card, value, seasons));
          }}
        />
      </Field>
      <Field label="Opponent/Event">
        <input
          type="text"
          value={details.opponent ?? ""}
          onChange={(event) => change(editMatchup(card, "opponent", event.target.value))}
        />
      </Field>
      <Field label="Our Team" help="Your team. Opponent/Event is tracked separately.">
        <input
          type="text"
          placeholder="Our team"
          value={details.teamName ?? ""}
          onChange={(event) => change(editTeam(card, event.target.value))}
        />
      </Field>
      <LevelField listId={levelListId} value={details.level ?? ""} onChange={(value) => change(editText(card, "level", value))} />
      <Field label="Location">
        <input
          type="text"
          value={details.location ?? ""}
          onChange={(event) => change(editText(card, "location", event.target.value))}
        />
      </Field>
      <Field label="Home/Away/Neutral">
        <ChoiceSelect
          value={details.homeAwayNeutral ?? "unknown"}
          options={homeAwayOptions}
          onChange={(value) => change(editMatchup(card, "homeAwayNeutral", value))}
        />
      </Field>
      <Field label="Source Format">
        <ChoiceSelect
          value={details.ziziType ?? "unknown"}
          options={sourceFormatOptions}
          onChange={(value) => change(editSourceFormat(card, value))}
        />
      </Field>
      <Field label="Navigation Mode">
        <ChoiceSelect
          value={details.navigationMode ?? ""}
          options={navigationModeOptions}
          onChange={(value) => change(editNavigationMode(card, value))}
        />
      </Field>
    </div>
  );
}
