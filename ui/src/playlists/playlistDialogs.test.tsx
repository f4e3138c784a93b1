import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import type { GamePlaylist } from "../records/gameData";
import type { SavedPlaylist } from "../records/savedPlaylist";
import { GlobalPlaylistDialog } from "./GlobalPlaylistDialog";
import type { GlobalPlaylistDialogRequest, GlobalPlaylistSaveRequest } from "./globalPlaylistDialogRequest";
import { NamePlaylistDialog } from "./NamePlaylistDialog";
import { PlaylistEditorBar, type PlaylistEditorBarProps } from "./PlaylistEditorBar";

const cutup = (id: string, name: string, clipIds: string[] = []): GamePlaylist => ({ id, name, clipIds, createdAt: "", updatedAt: "" });

function renderBar(change: Partial<PlaylistEditorBarProps> = {}) {
  const props: PlaylistEditorBarProps = {
    playlists: [],
    activePlaylist: null,
    selectedClipLabel: "Clip 4",
    canUseSelectedClip: true,
    activePlaylistPosition: null,
    activePlaylistClipCount: 0,
    isEmptyState: false,
    isVideoExportAvailable: true,
    onAddSelected: vi.fn(),
    onCreateFromSelected: vi.fn(),
    onRenameActive: vi.fn(),
    onRemoveSelected: vi.fn(),
    onMoveSelected: vi.fn(),
    onExportActivePlaylistVideo: vi.fn(),
    onConfigureFfmpeg: vi.fn(),
    ...change,
  };
  const view = render(<PlaylistEditorBar {...props} />);
  return { props, view, bar: screen.getByRole("region", { name: "Playlist editor" }) };
}

const isDisabled = (name: string) => (screen.getByRole("button", { name }) as HTMLButtonElement).disabled;

describe("the playlist editor bar", () => {
  it.each<[string, Partial<PlaylistEditorBarProps>, string]>([
    ["the selected row's place in the active playlist", { activePlaylist: cutup("p", "Red zone"), activePlaylistPosition: 2, activePlaylistClipCount: 3 }, "PlaylistRed zone2 of 3"],
    ["the clip count when the row is not in it", { activePlaylist: cutup("p", "Red zone"), activePlaylistClipCount: 3 }, "PlaylistRed zone3 clips"],
    ["the selected clip without an active playlist", {}, "PlaylistClip 4Add the selected clip to a cutup."],
    ["a prompt when the selection cannot be used", { canUseSelectedClip: false }, "PlaylistSelect a clipAdd the selected clip to a cutup."],
  ])("sums up %s", (_label, change, text) => {
    const { bar } = renderBar(change);
    expect(bar.querySelector(".playlist-editor-summary")?.textContent).toBe(text);
  });

  it.each<[string, number | null, number, Record<string, boolean>]>([
    ["the first clip", 1, 3, { "Move up": true, "Move down": false, "Remove selected": false, "Export Zizi": false }],
    ["the last clip", 3, 3, { "Move up": false, "Move down": true, "Remove selected": false }],
    ["a row outside the playlist", null, 3, { "Move up": true, "Move down": true, "Remove selected": true }],
    ["an empty playlist", null, 0, { "Export Zizi": true, Rename: false }],
  ])("enables the active playlist's actions for %s", (_label, position, count, expected) => {
    renderBar({ activePlaylist: cutup("p", "Red zone"), activePlaylistPosition: position, activePlaylistClipCount: count });
    for (const [name, disabled] of Object.entries(expected)) expect([name, isDisabled(name)]).toEqual([name, disabled]);
    expect(screen.queryByRole("button", { name: "Set Up FFmpeg" })).toBeNull();
  });

  it("offers FFmpeg setup while video export is unavailable", async () => {
    const { props } = renderBar({ activePlaylist: cutup("p", "Red zone"), activePlaylistClipCount: 1, isVideoExportAvailable: false });
    await userEvent.click(screen.getByRole("button", { name: "Set Up FFmpeg" }));
    expect(props.onConfigureFfmpeg).toHaveBeenCalledOnce();
  });

  it("adds to the chosen target and falls back to the first playlist when that one is gone", async () => {
    const { props, view } = renderBar({ playlists: [cutup("a", "Openers"), cutup("b", "Third down")] });
    await userEvent.selectOptions(screen.getByRole("combobox", { name: "Choose target playlist" }), "b");
    await userEvent.click(screen.getByRole("button", { name: "Add selected" }));
    expect(props.onAddSelected).toHaveBeenLastCalledWith("b");
    view.rerender(<PlaylistEditorBar {...props} playlists={[cutup("a", "Openers")]} />);
    expect((screen.getByRole("combobox", { name: "Choose target playlist" }) as HTMLSelectElement).value).toBe("a");
    await userEvent.click(screen.getByRole("button", { name: "Add selected" }));
    expect(props.onAddSelected).toHaveBeenLastCalledWith("a");
  });

  it("is inert with no game open", () => {
    renderBar({ isEmptyState: true, selectedClipLabel: "No clip selected", canUseSelectedClip: false });
    expect(screen.queryByRole("button", { name: "Add selected" })).toBeNull();
    expect(isDisabled("New playlist from selected")).toBe(true);
  });
});

function NameHarness({ onSave, onCancel }: { onSave: (value: string) => void; onCancel: () => void }) {
  const [value, setValue] = useState("Playlist 3");
  return <NamePlaylistDialog value={value} onChange={setValue} onCancel={onCancel} onSave={onSave} />;
}

describe("the Name playlist dialog", () => {
  it("starts with the default selected, saves the trimmed name and refuses a blank one", async () => {
    const onSave = vi.fn();
    render(<NameHarness onSave={onSave} onCancel={vi.fn()} />);
    const input = screen.getByRole("textbox", { name: "Playlist name" }) as HTMLInputElement;
    expect(document.activeElement).toBe(input);
    expect([input.selectionStart, input.selectionEnd]).toEqual([0, "Playlist 3".length]);
    await userEvent.keyboard("   {Enter}");
    expect(onSave).not.toHaveBeenCalled();
    expect(isDisabled("Save")).toBe(true);
    await userEvent.type(input, " Blitz looks {Enter}");
    expect(onSave).toHaveBeenCalledWith("Blitz looks");
  });

  it("cancels from the close button and the backdrop but not from a press inside the form", async () => {
    const onCancel = vi.fn();
    render(<NameHarness onSave={vi.fn()} onCancel={onCancel} />);
    await userEvent.click(screen.getByRole("textbox", { name: "Playlist name" }));
    expect(onCancel).not.toHaveBeenCalled();
    await userEvent.click(screen.getByRole("button", { name: "Cancel naming playlist" }));
    await userEvent.click(document.querySelector(".app-info-backdrop") as HTMLElement);
    expect(onCancel).toHaveBeenCalledTimes(2);
  });
});

const saved = (id: string, name: string, clipIds: string[]): SavedPlaylist => ({
  id,
  name,
  createdAt: "",
  updatedAt: "",
  items: clipIds.map((clipId) => ({ gamePath: "/film/A", clipId })),
});
const savedPlaylists = [saved("s1", "Red Zone", ["clip-1"]), saved("s2", "Blitz", ["clip-2", "clip-3"])];

function renderGlobal(request: GlobalPlaylistDialogRequest, onSave: (request: GlobalPlaylistSaveRequest) => Promise<void> = async () => {}) {
  const onCancel = vi.fn();
  const save = vi.fn(onSave);
  render(
    <>
      <button type="button">Outside</button>
      <GlobalPlaylistDialog request={request} playlists={savedPlaylists} onCancel={onCancel} onSave={save} />
    </>,
  );
  return { onCancel, save, dialog: screen.getByRole("dialog") };
}

describe("the saved-playlist dialog", () => {
  it("lists the playlists to choose from, marks the one holding the clip and saves into another at once", async () => {
    const { save, dialog } = renderGlobal({ kind: "add", item: { gamePath: "/FILM/a/", clipId: "clip-1" } });
    expect(within(dialog).getByRole("heading").textContent).toBe("Add to Playlist");
    const red = within(dialog).getByRole("button", { name: /Red Zone/ }) as HTMLButtonElement;
    expect([red.disabled, red.textContent]).toEqual([true, "Red ZoneAlready in playlist"]);
    const blitz = within(dialog).getByRole("button", { name: /Blitz/ });
    expect(blitz.textContent).toBe("Blitz2 clips");
    expect(document.activeElement).toBe(blitz);
    await userEvent.click(blitz);
    expect(save).toHaveBeenCalledWith({ name: null, playlistId: "s2", item: { gamePath: "/FILM/a/", clipId: "clip-1" } });
  });

  it("switches to naming with the focus in the name field, and checks the name across letter case", async () => {
    const { save, dialog } = renderGlobal({ kind: "add", item: { gamePath: "/film/A", clipId: "clip-9" } });
    await userEvent.click(within(dialog).getByRole("button", { name: "New Playlist..." }));
    expect(within(dialog).getByRole("heading").textContent).toBe("New Playlist");
    const input = within(dialog).getByRole("textbox", { name: "Playlist name" }) as HTMLInputElement;
    expect(document.activeElement).toBe(input);
    expect(input.maxLength).toBe(80);
    await userEvent.type(input, "  red zone {Enter}");
    expect(within(dialog).getByRole("alert").textContent).toBe("A playlist already has that name.");
    expect(save).not.toHaveBeenCalled();
    await userEvent.type(input, "2");
    expect(within(dialog).queryByRole("alert")).toBeNull();
    await userEvent.click(within(dialog).getByRole("button", { name: "Save Playlist" }));
    expect(save).toHaveBeenCalledWith({ name: "red zone 2", playlistId: null, item: { gamePath: "/film/A", clipId: "clip-9" } });
  });

  it("renames keeping its own name allowed and shows a failed save's text, or the general one", async () => {
    let failure: unknown = new Error("Disk full (os error 28)");
    const { dialog } = renderGlobal({ kind: "rename", playlistId: "s1" }, async () => {
      throw failure;
    });
    expect(within(dialog).getByRole("heading").textContent).toBe("Rename Playlist");
    const input = within(dialog).getByRole("textbox", { name: "Playlist name" }) as HTMLInputElement;
    expect(input.value).toBe("Red Zone");
    await userEvent.clear(input);
    await userEvent.type(input, "RED ZONE{Enter}");
    expect((await within(dialog).findByRole("alert")).textContent).toBe("Disk full (os error 28)");
    failure = "";
    await userEvent.click(within(dialog).getByRole("button", { name: "Save Playlist" }));
    expect((await within(dialog).findByRole("alert")).textContent).toBe("Could not save the playlist. Try again.");
  });

  it("keeps Tab inside, closes on Escape but not while saving, and keeps keys from the page", async () => {
    let finish!: () => void;
    const { onCancel, dialog } = renderGlobal({ kind: "create" }, () => new Promise<void>((resolve) => (finish = resolve)));
    const pageKeys = vi.fn();
    window.addEventListener("keydown", pageKeys);
    const input = within(dialog).getByRole("textbox", { name: "Playlist name" });
    await userEvent.type(input, "Goal line");
    await userEvent.tab();
    await userEvent.tab();
    expect(document.activeElement).toBe(within(dialog).getByRole("button", { name: "Save Playlist" }));
    await userEvent.tab();
    expect(document.activeElement).toBe(input);
    await userEvent.tab({ shift: true });
    expect(document.activeElement).toBe(within(dialog).getByRole("button", { name: "Save Playlist" }));
    expect(pageKeys).not.toHaveBeenCalled();

    await userEvent.click(within(dialog).getByRole("button", { name: "Save Playlist" }));
    expect(within(dialog).getByRole("button", { name: "Saving..." })).toBeTruthy();
    await userEvent.keyboard("{Escape}");
    expect(onCancel).not.toHaveBeenCalled();
    finish();
    await screen.findByRole("button", { name: "Save Playlist" });
    await userEvent.keyboard("{Escape}");
    expect(onCancel).toHaveBeenCalledOnce();
    window.removeEventListener("keydown", pageKeys);
  });
});
