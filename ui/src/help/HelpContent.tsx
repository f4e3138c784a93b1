// The help shown at the end of Settings > Help: a quick start, the beta notes, support,
// backups and the keyboard shortcuts. Static; its texts must stay true to what the program does.
import type { ReactNode } from "react";
import { shortcutRows } from "../player/keyTable";
import { supportContact } from "./productInfo";
import "./help.css";

const shortcuts = shortcutRows();

const includedInBackups = [
  "notes and favorites",
  "virtual clips and playlists",
  "edited clip fields",
  "zizi metadata, game settings, and workspace settings",
  "teams, organizations, seasons, and import defaults",
];

const notIncludedInBackups = ["source videos", "source spreadsheets", "saved library folders and preferences specific to this computer"];

function HelpSection({ title, label, tourId, children }: { title: string; label: string; tourId?: string; children: ReactNode }) {
  return (
    <section className="help-section" aria-label={label} data-tour-id={tourId}>
      <h4>{title}</h4>
      {children}
    </section>
  );
}

export function HelpContent() {
  return (
    <div className="help-content">
      <HelpSection title="Quick Start" label="Quick Start">
        <p>
          <strong>Velic Zizi helps you review local film without moving or changing your original video files.</strong>
        </p>
        <ol>
          <li>Use Add Game(s) to choose one film folder or a parent folder with seasons and film.</li>
          <li>Review detected film, then edit sport, season, title, opponent/event, level, and section details.</li>
          <li>Open film from Library Zizi or Recent Zizi.</li>
          <li>Use the player controls or keyboard shortcuts to review clips or time-based video.</li>
          <li>Use Mark In, Mark Out, and Save Clip to create virtual clips from long video.</li>
          <li>Build playlists and cutups from selected clips or visible filtered rows.</li>
          <li>Export CSV for metadata, or render a playlist video when FFmpeg is available.</li>
          <li>Export an Velic Zizi data backup before major testing or moving computers.</li>
        </ol>
        <p>
          Velic Zizi links to local files. Normal import does not move, copy, rename, delete, cut, or modify source videos
          or spreadsheets.
        </p>
      </HelpSection>
      <HelpSection title="Beta Notes" label="Beta Notes">
        <ul>
          <li>Saved Velic Zizi data is local to this computer.</li>
          <li>Moving or renaming source folders may disconnect saved notes, playlists, and clip fields.</li>
          <li>Backup export exists; backup restore and folder relink are not available yet.</li>
          <li>
            Rendered video export requires FFmpeg. FFmpeg is separate open-source software that Velic Zizi does not
            distribute; film review and playback do not require it.
          </li>
          <li>Virtual clips and long source-video rows may be blocked from rendered video export.</li>
          <li>Cloud sync, accounts, Pellaro, and schedule sync are not included in this beta.</li>
        </ul>
      </HelpSection>
      <HelpSection title="Support & Troubleshooting" label="Support and Troubleshooting">
        <p>{`Support: ${supportContact}`}</p>
        <p>
          When you ask for help, send the app version (shown in Settings &gt; About), the error message you saw, and the
          action that failed.
        </p>
        <p>
          Manage FFmpeg and rendered video export in Settings &gt; Export. CSV and data backup export do not require
          FFmpeg. Zizi review and playback do not require it.
        </p>
        <p>
          Refresh or reset saved libraries in Settings &gt; Advanced. Reset Libraries removes saved library folders and
          recent film from the sidebar only. It does not delete source media, spreadsheets, or saved Velic Zizi game data.
        </p>
      </HelpSection>
      <HelpSection title="Data & Backup" label="Data and Backup">
        <p>Export a data backup from Settings &gt; Export.</p>
        <p>Velic Zizi saves coach-created game data separately from your original files.</p>
        <div className="help-backup-lists">
          <div className="help-backup-list">
            <h5>Included in backups</h5>
            <ul>
              {includedInBackups.map((item) => (
                <li key={item}>{item}</li>
              ))}
            </ul>
          </div>
          <div className="help-backup-list">
            <h5>Not included in backups</h5>
            <ul>
              {notIncludedInBackups.map((item) => (
                <li key={item}>{item}</li>
              ))}
            </ul>
          </div>
        </div>
        <p>Backup export creates a file only when you choose a save location. Back up source videos and spreadsheets separately.</p>
        <p>Save backups somewhere separate from your film folders, such as Documents, OneDrive, or an external drive.</p>
        <p>
          Velic Zizi also keeps automatic metadata backups on this computer for recovery support. See Settings &gt;
          Advanced &gt; Storage and recovery for details.
        </p>
      </HelpSection>
      <HelpSection title="Keyboard Shortcuts" label="Keyboard Shortcuts" tourId="keyboard-shortcuts">
        <dl className="help-shortcuts">
          {shortcuts.map(([key, meaning]) => (
            <div className="help-shortcut" key={key}>
              <dt>
                <kbd>{key}</kbd>
              </dt>
              <dd>{meaning}</dd>
            </div>
          ))}
        </dl>
        <p>Previous and Next buttons move through clips in Clips mode. In Time mode, arrow taps are quick time jumps.</p>
        <p>Edit Data mode keeps arrow keys inside table editing instead of player navigation.</p>
      </HelpSection>
    </div>
  );
}
