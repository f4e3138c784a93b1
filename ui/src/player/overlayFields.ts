// The breakdown values the details bar above the video shows for the selected row.
import { fieldColumnNames, sportProfileFor, summaryFieldsOfProfile } from "../breakdown/sportProfiles";
import type { ReviewRow } from "../records/reviewRow";
import { rowValueForColumns } from "../review/rowValues";

export interface PlayerOverlayField {
  label: string;
  value: string;
}

const footballColumns = {
  odk: ["ODK", "O/D/K", "O D K"],
  down: ["DN", "D/N", "Down"],
  distance: ["DIST", "Distance"],
  playType: ["Play Type", "PLAY TYPE", "PlayType", "Type"],
  result: ["Result", "Play Result"],
  gainLoss: ["GN/LS", "GN LS", "Gain/Loss", "Gain Loss"],
} as const;

const maxOverlayFields = 6;

/** Six label and value pairs for the row (an unknown sport reads as football); every value "-" without a row. */
export function playerOverlayFields(row: Pick<ReviewRow, "values" | "playNumber"> | null | undefined, sportProfileId: string): PlayerOverlayField[] {
  const valueOf = (names: readonly string[]) => (row ? rowValueForColumns(row, names) : "-");
  if (sportProfileFor(sportProfileId).id === "football") {
    const down = valueOf(footballColumns.down);
    const distance = valueOf(footballColumns.distance);
    return [
      { label: "PLAY #", value: row && row.playNumber !== null ? String(row.playNumber) : "-" },
      { label: "ODK", value: valueOf(footballColumns.odk) },
      { label: "DN & DIST", value: down === "-" && distance === "-" ? "-" : `${down} / ${distance}` },
      { label: "PLAY TYPE", value: valueOf(footballColumns.playType) },
      { label: "RESULT", value: valueOf(footballColumns.result) },
      { label: "GN/LS", value: valueOf(footballColumns.gainLoss) },
    ];
  }
  return summaryFieldsOfProfile(sportProfileId)
    .slice(0, maxOverlayFields)
    .map((field) => ({ label: field.label, value: valueOf(fieldColumnNames(field)) }));
}
