import { useId, useRef, type FormEvent } from "react";
import "./library.css";
import { Button } from "../primitives/Button";
import { Dialog } from "../primitives/Dialog";
import type { StatusMessage } from "../records/statusMessage";
import { gameFolderFormError, newGameFolderPath, type CreateGameFolderForm } from "./libraryOperations";
import { pathBaseName } from "../primitives/paths";

export interface CreateGameFolderDialogProps {
  isOpen: boolean;
  /** The saved library roots, sorted. */
  libraryRoots: string[];
  form: CreateGameFolderForm;
  seasonSuggestions: string[];
  notice: StatusMessage | null;
  isCreating: boolean;
  onChange: (patch: Partial<CreateGameFolderForm>) => void;
  onCancel: () => void;
  onSubmit: (event: FormEvent) => void;
}

export function CreateGameFolderDialog({
  isOpen,
  libraryRoots,
  form,
  seasonSuggestions,
  notice,
  isCreating,
  onChange,
  onCancel,
  onSubmit,
}: CreateGameFolderDialogProps) {
  const seasonRef = useRef<HTMLInputElement>(null);
  const ids = useId();
  if (!isOpen) return null;

  const validation = gameFolderFormError(form);
  const showValidation = validation !== "" && (form.seasonName.length > 0 || form.gameName.length > 0);
  const preview = newGameFolderPath(form);
  const close = () => {
    if (!isCreating) onCancel();
  };
  const suggestionsId = `${ids}-seasons`;

  return (
    <Dialog
      titleId={`${ids}-title`}
      aria-label="Create Game Folder"
      className="create-game-folder-dialog"
      backdropClassName="create-game-folder-backdrop"
      isBusy={isCreating}
      closeOnBackdrop
      initialFocusRef={seasonRef}
      onClose={onCancel}
      onSubmit={onSubmit}
    >
      <header className="create-game-folder-header">
        <div>
          <p className="eyebrow">Folder setup</p>
          <h2 id={`${ids}-title`}>Create Game Folder</h2>
        </div>
        <Button
          variant="secondary"
          aria-label="Cancel creating game folder"
          title="Cancel"
          disabled={isCreating}
          onClick={close}
        >
          Cancel
        </Button>
      </header>
      <label className="create-game-folder-field">
        <span>Library folder</span>
        <select
          value={form.libraryRoot}
          disabled={isCreating}
          onChange={(event) => onChange({ libraryRoot: event.target.value })}
        >
          {libraryRoots.map((root) => (
            <option key={root} value={root}>
              {pathBaseName(root)}
            </option>
          ))}
        </select>
      </label>
      <label className="create-game-folder-field">
        <span>Season</span>
        <input
          ref={seasonRef}
          type="text"
          placeholder="2024 Game Zizi"
          value={form.seasonName}
          disabled={isCreating}
          list={seasonSuggestions.length > 0 ? suggestionsId : undefined}
          onChange={(event) => onChange({ seasonName: event.target.value })}
        />
      </label>
      {seasonSuggestions.length > 0 && (
        <datalist id={suggestionsId}>
          {seasonSuggestions.map((name) => (
            <option key={name} value={name} />
          ))}
        </datalist>
      )}
      <label className="create-game-folder-field">
        <span>Game name</span>
        <input
          type="text"
          placeholder="1 Larkfen"
          value={form.gameName}
          disabled={isCreating}
          onChange={(event) => onChange({ gameName: event.target.value })}
        />
      </label>
      <div className="create-game-folder-preview">
        <span id={`${ids}-preview`}>Folder to create</span>
        <code className="create-game-folder-path" title={preview} aria-labelledby={`${ids}-preview`}>
          {preview}
        </code>
      </div>
      <p className="create-game-folder-note">
        Creates folders only. Velic Zizi will not copy, move, delete, or modify your video and spreadsheet files.
      </p>
      {showValidation && <p className="create-game-folder-validation">{validation}</p>}
      {notice && (
        <p className={`import-notice ${notice.tone}`} role={notice.tone === "warning" ? "alert" : "status"} data-key={notice.key}>
          {notice.message}
        </p>
      )}
      <footer className="create-game-folder-actions">
        <Button variant="secondary" disabled={isCreating} onClick={close}>
          Cancel
        </Button>
        <Button
          variant="primary"
          type="submit"
          disabled={isCreating || validation !== ""}
          title={validation || "Create the season and game folder"}
        >
          {isCreating ? "Creating..." : "Create Folder"}
        </Button>
      </footer>
    </Dialog>
  );
}
