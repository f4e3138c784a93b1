// The sections of the Export Zizi dialog: source, format, per-format options, readiness and footer.
import { Button } from "../primitives/Button";
import { FeedbackNotice } from "../primitives/FeedbackNotice";
import { exportPhaseLabel } from "./exportDialogText";
import { exportRunNotice, isExporting, type ExportRun, type ExportRunPhase } from "./exportRun";
import type { ExportPlaylistOption, Quality } from "./types";
import type { ZiziExportSource } from "../records/exportSource";

export type ExportFormat = "clips" | "video" | "velic";

const formatChoices: Array<{ value: ExportFormat; title: string; description: string }> = [
  { value: "clips", title: "Individual Clips", description: "Save each play as a separate MP4." },
  {
    value: "video",
    title: "Single Video (MP4)",
    description: "Combine plays into one continuous video for YouTube, messages or presentations.",
  },
  {
    value: "velic",
    title: "Velic Zizi Package",
    description:
      "Move film to another Velic Zizi installation, preserving original video structure and breakdown information.",
  },
];

export const packageForPlaylistText = "Velic Zizi Package is available for an individual film.";
const clipsForCrossGameText =
  "Individual Clips for cross-game playlists is not available. Choose Single Video (MP4), or export an individual film.";

export function ExportSourcePicker({
  source,
  playlists,
  sourceId,
  option,
  exporting,
  onChoose,
}: {
  source: ZiziExportSource | null;
  playlists: ExportPlaylistOption[];
  sourceId: string;
  option: ExportPlaylistOption | undefined;
  exporting: boolean;
  onChoose(id: string): void;
}) {
  return (
    <>
      <label className="zizi-export-name">
        Export source
        <select value={sourceId} disabled={exporting} onChange={(event) => onChoose(event.target.value)}>
          {source ? <option value="current">{`Current Zizi — ${source.name}`}</option> : null}
          {playlists.map((candidate) => (
            <option key={candidate.id} value={candidate.id}>
              {`Saved Playlist — ${candidate.name}${candidate.kind === "game" ? " (current film)" : ""}`}
            </option>
          ))}
        </select>
      </label>
      <p className="zizi-export-help">
        {option
          ? "Every saved playlist entry, in saved order. Filters, checkboxes and Favorites do not change this export."
          : "All plays in film order, including hidden plays. Filters, checkboxes and Favorites do not change this export. Source recordings are combined only through their defined clips."}
      </p>
    </>
  );
}

export function ExportFormatChoices({
  format,
  option,
  exporting,
  onChoose,
}: {
  format: ExportFormat;
  option: ExportPlaylistOption | undefined;
  exporting: boolean;
  onChoose(format: ExportFormat): void;
}) {
  return (
    <fieldset disabled={exporting}>
      <legend>Save as</legend>
      {formatChoices.map((choice) => {
        const note =
          choice.value === "velic" && option
            ? packageForPlaylistText
            : choice.value === "clips" && option?.kind === "global"
              ? clipsForCrossGameText
              : "";
        return (
          <label key={choice.value} className={`zizi-export-choice${format === choice.value ? " selected" : ""}`}>
            <input
              type="radio"
              name="zizi-export-format"
              value={choice.value}
              checked={format === choice.value}
              disabled={note !== ""}
              onChange={() => onChoose(choice.value)}
            />
            <span>
              <strong>{choice.title}</strong>
              <span>{choice.description}</span>
              {note ? <span>{note}</span> : null}
            </span>
          </label>
        );
      })}
    </fieldset>
  );
}

export function ClipsOptions({
  includeBreakdown,
  exporting,
  onChange,
}: {
  includeBreakdown: boolean;
  exporting: boolean;
  onChange(includeBreakdown: boolean): void;
}) {
  return (
    <>
      <label className="zizi-export-checkbox">
        <input
          type="checkbox"
          checked={includeBreakdown}
          disabled={exporting}
          onChange={(event) => onChange(event.target.checked)}
        />
        Include breakdown CSV
      </label>
      <p className="zizi-export-help">
        {includeBreakdown
          ? "Includes play information such as down, distance, play type and result. Videos and matching breakdown.csv are saved together in one folder. Uses a Hudl-compatible breakdown format where supported."
          : "Only the MP4 clips will be saved."}
      </p>
    </>
  );
}

const qualityChoices = [
  ["standard", "Standard", "Smaller file, easier to share."],
  ["high", "High Quality", "Higher video quality, better for YouTube or presentations."],
] as const;

export function VideoOptions({
  quality,
  exporting,
  onChange,
}: {
  quality: Quality;
  exporting: boolean;
  onChange(quality: Quality): void;
}) {
  return (
    <>
      <fieldset disabled={exporting}>
        <legend>Video quality</legend>
        {qualityChoices.map(([value, title, description]) => (
          <label key={value} className={`zizi-export-choice${quality === value ? " selected" : ""}`}>
            <input
              type="radio"
              name="video-quality"
              value={value}
              checked={quality === value}
              onChange={() => onChange(value)}
            />
            <span>
              <strong>{title}</strong>
              <span>{description}</span>
            </span>
          </label>
        ))}
      </fieldset>
      <p className="zizi-export-help">
        Direct cuts, no text or overlays. One playback angle per play: Wide, Sideline, other named angles, Endzone,
        then Tight. The current player angle does not change this export.
      </p>
    </>
  );
}

export function FolderNameField({
  folderName,
  exporting,
  onChange,
}: {
  folderName: string;
  exporting: boolean;
  onChange(folderName: string): void;
}) {
  return (
    <label className="zizi-export-name">
      New folder name
      <input type="text" value={folderName} disabled={exporting} onChange={(event) => onChange(event.target.value)} />
    </label>
  );
}

/** Why the export cannot run yet: a job that cannot be made, or video export not set up. */
export function ExportReadiness({
  prepareError,
  setupMissing,
  checking,
  exporting,
  onSettings,
}: {
  prepareError: string;
  setupMissing: boolean;
  checking: boolean;
  exporting: boolean;
  onSettings(): void;
}) {
  return (
    <>
      {prepareError ? (
        <FeedbackNotice className="import-notice warning" tone="warning" role="status">
          {prepareError}
        </FeedbackNotice>
      ) : null}
      {setupMissing ? (
        <div className="import-notice warning">
          <p>Video-export setup is required for this format.</p>
          <Button variant="secondary" disabled={exporting} onClick={onSettings}>
            Settings → Export
          </Button>
        </div>
      ) : null}
      {checking ? <p role="status">Checking video-export setup…</p> : null}
    </>
  );
}

export function DataOnlyExport({
  exporting,
  canExportHudlCsv,
  onCsv,
}: {
  exporting: boolean;
  canExportHudlCsv: boolean;
  onCsv(preset: "tessa" | "hudl-football"): void;
}) {
  return (
    <details className="zizi-export-data">
      <summary>Export data only</summary>
      <p className="zizi-export-help">
        Current Zizi breakdown only, without video. These CSV exports include Favorites and coach notes. Playlist
        export is not used for data-only export.
      </p>
      <Button variant="secondary" disabled={exporting} onClick={() => onCsv("tessa")}>
        Velic Zizi CSV
      </Button>
      {canExportHudlCsv ? (
        <Button variant="secondary" disabled={exporting} onClick={() => onCsv("hudl-football")}>
          Hudl-compatible Football CSV
        </Button>
      ) : null}
    </details>
  );
}

export function ExportFooter({
  run,
  phase,
  canExport,
  onExport,
}: {
  run: ExportRun;
  phase: ExportRunPhase;
  canExport: boolean;
  onExport(): void;
}) {
  const exporting = isExporting(phase);
  const progress = phase.kind === "running" || phase.kind === "cancelling" ? phase.progress : null;
  const result = phase.kind === "done" ? phase : null;
  const error = exportRunNotice(phase);
  return (
    <footer>
      <div className="zizi-export-status" aria-live="polite">
        {error ? (
          <FeedbackNotice className="import-notice warning" tone="error" role="alert">
            {error}
          </FeedbackNotice>
        ) : null}
        {progress ? <p>{`${exportPhaseLabel(progress.phase)} · ${progress.completed} / ${progress.total}`}</p> : null}
        {result ? (
          <p>
            Saved to <strong>{result.outputPath}</strong>{" "}
            <Button variant="secondary" onClick={() => void run.reveal()}>
              Open Folder
            </Button>
          </p>
        ) : null}
        {exporting ? <p>Keep Velic Zizi open until the export finishes.</p> : null}
      </div>
      <div className="zizi-export-actions">
        {exporting ? (
          <Button variant="secondary" onClick={() => run.cancel()}>
            Cancel Export
          </Button>
        ) : null}
        <button type="button" disabled={!canExport} onClick={onExport}>
          {exporting ? "Exporting…" : "Export"}
        </button>
      </div>
    </footer>
  );
}
