import { act, renderHook, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createGameOverlay, type GameOverlay } from "../records/gameData";
import { sidebarSummaryOf, useSidebarSummaries, withReloadedSummaries, type SidebarSummaries } from "./useSidebarSummaries";

afterEach(() => vi.restoreAllMocks());

function overlay(path: string, seasonLabel: string): GameOverlay {
  return {
    ...createGameOverlay(path),
    gameMetadata: { seasonLabel },
    settings: { sportProfileId: "soccer" },
    playlists: [{ id: "p1", name: "Corners", createdAt: "", updatedAt: "", clipIds: ["clip-2"] }],
  };
}

describe("useSidebarSummaries", () => {
  it("gives a game that cannot be read empty entries and a warning, and drops answers overtaken by a newer list", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const slow: Array<() => void> = [];
    const load = vi.fn((path: string) => {
      if (path === "/f/broken") return Promise.reject(new Error("Unexpected end of JSON input"));
      if (path === "/f/slow") return new Promise<GameOverlay>((resolve) => slow.push(() => resolve(overlay(path, "1999"))));
      return Promise.resolve(overlay(path, "2024"));
    });
    const { result, rerender } = renderHook(({ paths }) => useSidebarSummaries(paths, load), {
      initialProps: { paths: ["/f/slow"] },
    });
    rerender({ paths: ["/f/a", "/f/broken"] });
    await waitFor(() => expect(result.current.gameMetadataByPath.size).toBe(2));
    slow.forEach((resolve) => resolve());
    await new Promise((resolve) => setTimeout(resolve, 0));

    expect(result.current.gameMetadataByPath.get("/f/a")).toEqual({ gameMetadata: { seasonLabel: "2024" }, sportProfileId: "soccer" });
    expect(result.current.playlistsByGamePath.get("/f/a")).toEqual([{ id: "p1", name: "Corners", clipIds: ["clip-2"] }]);
    expect(result.current.gameMetadataByPath.get("/f/broken")).toEqual({});
    expect(result.current.playlistsByGamePath.get("/f/broken")).toEqual([]);
    expect(result.current.gameMetadataByPath.has("/f/slow")).toBe(false);
    expect(warn).toHaveBeenCalledWith("Sidebar playlist summary load error", {
      path: "/f/broken",
      message: "Unexpected end of JSON input",
    });
  });

  it("replaces one game's summary under the key of the same path, with the same path list", async () => {
    const load = vi.fn((path: string) => Promise.resolve(overlay(path, "2024")));
    const { result } = renderHook(() => useSidebarSummaries(["/F/A", "/f/b"], load));
    await waitFor(() => expect(result.current.gameMetadataByPath.size).toBe(2));
    act(() => result.current.replaceSummary({ ...overlay("/f/a/", "2019"), playlists: [] }));
    expect(result.current.gameMetadataByPath.get("/F/A")?.gameMetadata).toEqual({ seasonLabel: "2019" });
    expect(result.current.playlistsByGamePath.get("/F/A")).toEqual([]);
    expect(result.current.gameMetadataByPath.get("/f/b")?.gameMetadata).toEqual({ seasonLabel: "2024" });
    expect(result.current.gameMetadataByPath.size).toBe(2);
    act(() => result.current.replaceSummary(overlay("/f/new", "2020")));
    expect(result.current.gameMetadataByPath.get("/f/new")?.gameMetadata).toEqual({ seasonLabel: "2020" });
    // The same data again (a game opened as the sidebar shows it) keeps the very same maps.
    const shown = result.current.playlistsByGamePath;
    act(() => result.current.replaceSummary(overlay("/F/NEW/", "2020")));
    expect(result.current.playlistsByGamePath).toBe(shown);
  });

  it("keeps a replacement made while a reload was reading, and takes the reload for the other games", async () => {
    const pending: Array<() => void> = [];
    const load = vi.fn((path: string) => new Promise<GameOverlay>((resolve) => pending.push(() => resolve(overlay(path, "2020")))));
    const { result, rerender } = renderHook(({ paths }) => useSidebarSummaries(paths, load), { initialProps: { paths: ["/f/a"] } });
    // Start-up: the list grows while the first read is still out, so a second reload starts.
    rerender({ paths: ["/F/A", "/f/b"] });
    // The details of a game are edited and saved while both reads are still out.
    act(() => result.current.replaceSummary({ ...overlay("/f/a/", "2024"), playlists: [] }));
    act(() => result.current.replaceSummary(overlay("/f/added", "2023")));
    await act(async () => {
      pending.splice(0).forEach((resolve) => resolve());
      await new Promise((resolve) => setTimeout(resolve, 0));
    });

    expect(load).toHaveBeenCalledTimes(3);
    expect(result.current.gameMetadataByPath.get("/F/A")?.gameMetadata).toEqual({ seasonLabel: "2024" });
    expect(result.current.playlistsByGamePath.get("/F/A")).toEqual([]);
    expect(result.current.gameMetadataByPath.get("/f/b")?.gameMetadata).toEqual({ seasonLabel: "2020" });
    expect(result.current.gameMetadataByPath.get("/f/added")?.gameMetadata).toEqual({ seasonLabel: "2023" });
    // A reload begun after the replacement gives the saved data again.
    rerender({ paths: ["/F/A", "/f/b", "/f/c"] });
    await act(async () => {
      pending.splice(0).forEach((resolve) => resolve());
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(result.current.gameMetadataByPath.get("/F/A")?.gameMetadata).toEqual({ seasonLabel: "2020" });
  });

  it("follows the open game's data as the review holds it, and keeps it once another game is open", async () => {
    const load = vi.fn((path: string) => Promise.resolve({ ...overlay(path, "2024"), playlists: [] }));
    const cutup = { id: "p2", name: "Runs", createdAt: "", updatedAt: "", clipIds: ["clip-1", "clip-4"] };
    const edited = { ...overlay("/f/a", "2024"), playlists: [cutup] };
    const { result, rerender } = renderHook(({ openGame }) => useSidebarSummaries(["/f/a", "/f/b"], load, openGame), {
      initialProps: { openGame: { folder: "/f/a", overlay: null as GameOverlay | null } },
    });
    await waitFor(() => expect(result.current.playlistsByGamePath.size).toBe(2));
    rerender({ openGame: { folder: "/f/a", overlay: edited } });
    expect(result.current.playlistsByGamePath.get("/f/a")).toEqual([{ id: "p2", name: "Runs", clipIds: ["clip-1", "clip-4"] }]);
    // The next game is open while the review still holds the last one's data: that is not taken for it.
    rerender({ openGame: { folder: "/f/b", overlay: edited } });
    rerender({ openGame: { folder: "/f/b", overlay: { ...overlay("/f/b", "2024"), playlists: [] } } });
    expect(result.current.playlistsByGamePath.get("/f/a")).toEqual([{ id: "p2", name: "Runs", clipIds: ["clip-1", "clip-4"] }]);
    expect(result.current.playlistsByGamePath.get("/f/b")).toEqual([]);
    expect(load).toHaveBeenCalledTimes(2);
    // A change of the open game's data that the sidebar does not show (a star) leaves the summaries as they are.
    const shown = result.current.gameMetadataByPath;
    rerender({ openGame: { folder: "/f/b", overlay: { ...overlay("/f/b", "2024"), playlists: [], clips: { "clip-1": { clipNumber: 1, favorite: true } } } } });
    expect(result.current.gameMetadataByPath).toBe(shown);
  });

  it("reads nothing again when a new list holds the same games in another order, and reads a list with another game", async () => {
    const load = vi.fn((path: string) => Promise.resolve(overlay(path, "2024")));
    const { result, rerender } = renderHook(({ paths }) => useSidebarSummaries(paths, load), {
      initialProps: { paths: ["/f/a", "/f/b", "/f/c"] },
    });
    await waitFor(() => expect(result.current.gameMetadataByPath.size).toBe(3));
    const shown = result.current.gameMetadataByPath;
    // A game opened moves to the front of the recent games, ahead of the library's.
    rerender({ paths: ["/f/c", "/f/a", "/f/b"] });
    rerender({ paths: ["/f/c", "/f/a", "/f/b"] });
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(load).toHaveBeenCalledTimes(3);
    expect(result.current.gameMetadataByPath).toBe(shown);
    // The same count with one game swapped for another is a new list.
    rerender({ paths: ["/f/c", "/f/a", "/f/d"] });
    await waitFor(() => expect(result.current.gameMetadataByPath.has("/f/d")).toBe(true));
    expect(load).toHaveBeenCalledTimes(6);
    expect(result.current.gameMetadataByPath.has("/f/b")).toBe(false);
  });

  it("keeps the summaries shown when a reload reads the same data, and takes the reload when one game changed", () => {
    const summariesOf = (overlays: GameOverlay[]): SidebarSummaries => ({
      playlistsByGamePath: new Map(overlays.map((entry) => [entry.gameFolderPath, sidebarSummaryOf(entry).playlists])),
      gameMetadataByPath: new Map(overlays.map((entry) => [entry.gameFolderPath, sidebarSummaryOf(entry).summary])),
    });
    const shown = summariesOf([overlay("/f/a", "2024"), createGameOverlay("/f/b")]);
    expect(withReloadedSummaries(shown, summariesOf([overlay("/f/a", "2024"), createGameOverlay("/f/b")]), () => false)).toBe(shown);
    const changed = withReloadedSummaries(shown, summariesOf([overlay("/f/a", "2025"), createGameOverlay("/f/b")]), () => false);
    expect(changed).not.toBe(shown);
    expect(changed.gameMetadataByPath.get("/f/a")?.gameMetadata?.seasonLabel).toBe("2025");
    const fewer = withReloadedSummaries(shown, summariesOf([overlay("/f/a", "2024")]), () => false);
    expect([...fewer.gameMetadataByPath.keys()]).toEqual(["/f/a"]);
  });
});
