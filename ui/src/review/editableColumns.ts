// The breakdown columns that Edit Data mode may change, by the game's sport profile.
import { profileFieldForColumn, sportProfileFor } from "../breakdown/sportProfiles";

export { editableFieldLabelsOfProfile as editableColumnLabels } from "../breakdown/sportProfiles";

/** A column the inline editor may change: a drop-down of options or a one-line text. */
export interface EditableColumn {
  name: string;
  label: string;
  /** A field of type "time" edits as text. */
  type: "select" | "text";
  options?: readonly string[];
}

/** The column's editable field for the sport (football by default), or null when it has none. */
export function editableColumnFor(column: string, sport: unknown = "football"): EditableColumn | null {
  const profile = sportProfileFor(sport);
  const field = profileFieldForColumn(profile.id, column);
  if (!field || !profile.editableFieldIds.includes(field.id)) return null;
  const type = field.type === "select" ? "select" : "text";
  return field.options === undefined
    ? { name: field.label, label: field.label, type }
    : { name: field.label, label: field.label, type, options: field.options };
}

export function isEditableColumn(column: string, sport: unknown = "football"): boolean {
  return editableColumnFor(column, sport) !== null;
}

/** The columns of the list that Edit Data mode may change, in order. */
export function editableColumnsOf(columns: readonly string[], sport: unknown = "football"): string[] {
  return columns.filter((column) => isEditableColumn(column, sport));
}
