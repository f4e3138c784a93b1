// The fields of a film's details form, shared by the Add Game(s) review cards and the Edit Zizi
// Details dialog: a labelled field with its help, a select over an option list, the Zizi Type
// select, the Season select with its custom entry and the Level input with its suggestions.
import type { ReactNode } from "react";
import { sportProfiles } from "../breakdown/sportProfiles";
import { filmZiziTypeOptions, levelSuggestions, ziziTypePairValue } from "../records/ziziTypes";
import { customSeasonValue } from "./reviewEdits";

export interface Choice {
  value: string;
  label: string;
}

/** The sport profiles as choices, in table order. */
export const sportChoices: readonly Choice[] = sportProfiles.map((profile) => ({ value: profile.id, label: profile.label }));

export function Field({ label, help, children }: { label: string; help?: string; children: ReactNode }) {
  return (
    <div className="add-game-field">
      <label className="add-game-field-control">
        <span className="add-game-field-label">{label}</span>
        {children}
      </label>
      {help !== undefined ? <span className="add-game-field-help">{help}</span> : null}
    </div>
  );
}

export interface ChoiceSelectProps {
  value: string;
  options: readonly Choice[];
  disabled?: boolean;
  /** Options shown before the list, such as an empty choice. */
  children?: ReactNode;
  onChange(value: string): void;
}

export function ChoiceSelect({ value, options, disabled, children, onChange }: ChoiceSelectProps) {
  return (
    <select value={value} disabled={disabled} onChange={(event) => onChange(event.target.value)}>
      {children}
      {options.map((option) => (
        <option key={option.value} value={option.value}>
          {option.label}
        </option>
      ))}
    </select>
  );
}

/**
 * The Zizi Type field: the row of the scope and section is chosen; a pair without a row shows no
 * choice.
 */
export function ZiziTypeField(props: { scope: string; section: string; disabled?: boolean; onChange(value: string): void }) {
  const typeValue = ziziTypePairValue(props.scope, props.section);
  const hasTypeRow = filmZiziTypeOptions.some((option) => option.value === typeValue);
  return (
    <Field label="Zizi Type" help="Controls where this film appears in your library.">
      <ChoiceSelect value={hasTypeRow ? typeValue : ""} options={filmZiziTypeOptions} disabled={props.disabled} onChange={props.onChange}>
        {hasTypeRow ? null : <option value="" disabled hidden />}
      </ChoiceSelect>
    </Field>
  );
}

export interface SeasonFieldProps {
  id: string;
  seasonLabel: string;
  isCustom: boolean;
  options: readonly string[];
  disabled?: boolean;
  /** The custom season input's placeholder. */
  placeholder: string;
  help: string;
  onCustomChange(isCustom: boolean): void;
  onChange(seasonLabel: string): void;
}

/** The Season select: no season, the offered seasons and "Custom...", which opens a text input. */
export function SeasonField(props: SeasonFieldProps) {
  return (
    <div className="add-game-field">
      <label className="add-game-field-label" htmlFor={props.id}>
        Season
      </label>
      <select
        id={props.id}
        value={props.isCustom ? customSeasonValue : props.seasonLabel}
        disabled={props.disabled}
        onChange={(event) => {
          const value = event.target.value;
          if (value === customSeasonValue) {
            props.onCustomChange(true);
            return;
          }
          props.onCustomChange(false);
          props.onChange(value);
        }}
      >
        <option value="">Choose season</option>
        {props.options.map((label) => (
          <option key={label} value={label}>
            {label}
          </option>
        ))}
        <option value={customSeasonValue}>Custom...</option>
      </select>
      {props.isCustom ? (
        <input
          type="text"
          className="add-game-custom-season-input"
          aria-label="Custom season"
          placeholder={props.placeholder}
          value={props.seasonLabel}
          disabled={props.disabled}
          onChange={(event) => props.onChange(event.target.value)}
        />
      ) : null}
      <span className="add-game-field-help">{props.help}</span>
    </div>
  );
}

/** The Level text input with the level suggestions in a list of the given id. */
export function LevelField(props: { listId: string; value: string; disabled?: boolean; onChange(value: string): void }) {
  return (
    <>
      <Field label="Level">
        <input
          type="text"
          list={props.listId}
          value={props.value}
          disabled={props.disabled}
          onChange={(event) => props.onChange(event.target.value)}
        />
      </Field>
      <datalist id={props.listId}>
        {levelSuggestions.map((level) => (
          <option key={level} value={level} />
        ))}
      </datalist>
    </>
  );
}
