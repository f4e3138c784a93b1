// The saved-playlist dialog's request (what it was opened for) and what it asks to save; the
// saved playlists' state holds the request while the dialog is open.
import type { ClipReference } from "../records/savedPlaylist";

/** What the saved-playlist dialog was opened for. */
export type GlobalPlaylistDialogRequest =
  | { kind: "create" }
  | { kind: "rename"; playlistId: string }
  | { kind: "add"; item: ClipReference };

/** What the dialog asks the root component to save. */
export interface GlobalPlaylistSaveRequest {
  name: string | null;
  playlistId: string | null;
  item: ClipReference | null;
}
