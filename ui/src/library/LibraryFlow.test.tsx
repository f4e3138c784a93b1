// The library as the root component wires it: add a library, see its games grouped,
// create a game folder through the dialog, then reset the libraries.
import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { CreateGameFolderDialog } from "./CreateGameFolderDialog";
import { ZiziLibrarySidebar } from "./LibrarySidebar";
import { addLibraryRoot } from "./libraryState";
import { togglePath } from "./sidebarModel";
import { gameFolder, installFakeTree, testLibraryScan, testConfirm, type FakeTree, type FolderTree } from "./testTree";
import { createLibraryStore } from "./libraryStore";
import { useLibraryController } from "./useLibraryController";
import { loadSidebarFilter } from "./useSidebarFilter";

// The sidebar loads its tree's code after its first frame; these tests draw it with the code loaded.
beforeAll(async () => {
  await loadSidebarFilter();
});

function LibraryHost({ openGame }: { openGame: (path: string) => Promise<boolean> }) {
  const [currentGamePath, setCurrentGamePath] = useState("");
  const [expandedGamePaths, setExpandedGamePaths] = useState<string[]>([]);
  const [store] = useState(() =>
    createLibraryStore({
      scan: testLibraryScan,
      confirm: testConfirm,
      openGame: async (path) => {
        const opened = await openGame(path);
        if (opened) setCurrentGamePath(path);
        return opened;
      },
    }),
  );
  const library = useLibraryController(store, currentGamePath);
  const addLibrary = async (root: string) => {
    const next = addLibraryRoot(library.libraryState, root);
    library.commitLibraryState(next);
    await library.scanLibraries(next);
  };
  return (
    <>
      <button type="button" onClick={() => void addLibrary("/Film/Zizi")}>
        Add test library
      </button>
      <ZiziLibrarySidebar
        library={store}
        currentGamePath={currentGamePath}
        favoriteCount={0}
        isFavoritesActive={false}
        globalPlaylists={[]}
        activeGlobalPlaylistId=""
        libraryTeamContexts={[]}
        activePlaylistId=""
        expandedGamePaths={expandedGamePaths}
        canSaveVisiblePlaylist={false}
        breakdownFiles={[]}
        selectedBreakdownFile=""
        breakdownReadWarning=""
        isZiziPackage={false}
        onOpenFavorites={() => {}}
        onOpenGlobalPlaylist={() => {}}
        onSelectLibraryGame={async (game) => {
          if (await openGame(game.path)) {
            setCurrentGamePath(game.path);
            library.rememberOpenedGame(game.path, game.rootPath);
          }
        }}
        onSelectRecentGame={() => {}}
        onSelectLibraryGamePlaylist={() => {}}
        onToggleGame={(path) => setExpandedGamePaths((paths) => togglePath(paths, path))}
        onEditLibraryGameDetails={() => {}}
        onSaveVisiblePlaylist={() => {}}
        onDeleteActivePlaylist={() => {}}
        onAddGameOrLibrary={() => {}}
        onSelectBreakdownFile={() => {}}
        onSelectDetectedBreakdown={() => {}}
        onOpenWorkspaceSettings={() => {}}
      />
      <CreateGameFolderDialog
        isOpen={library.createDialog.isOpen}
        libraryRoots={library.sortedRoots}
        form={library.createDialog}
        seasonSuggestions={library.seasonSuggestions}
        notice={library.createDialog.notice}
        isCreating={library.createDialog.isCreating}
        onChange={library.updateCreateGameFolderForm}
        onCancel={library.closeCreateGameFolder}
        onSubmit={(event) => void library.submitCreateGameFolder(event)}
      />
    </>
  );
}

let fake: FakeTree | null = null;
let tree: FolderTree;
beforeEach(() => {
  localStorage.clear();
  tree = {
    Film: {
      Zizi: {
        "2024-25": { "1 North": gameFolder(3, { "plays.xlsx": "" }), "2 South": gameFolder(2) },
        "2023-24": { "5 East": gameFolder(1) },
      },
    },
  };
  fake = installFakeTree(tree, {
    otherCall: (cmd, args) => {
      if (cmd !== "create_game_folder") throw `Command ${cmd} not found`;
      const { seasonName, gameName } = args.args as Record<string, string>;
      const zizi = (tree.Film as FolderTree).Zizi as FolderTree;
      const season = (zizi[seasonName] ??= {}) as FolderTree;
      season[gameName] = { "Wide - Clip 001.mp4": "" };
      return { path: `/Film/Zizi/${seasonName}/${gameName}` };
    },
  });
});
afterEach(() => {
  fake?.host.uninstall();
  vi.restoreAllMocks();
});

const films = () => screen.getByRole("navigation", { name: "Library film folders" });

describe("the film library", () => {
  it("adds a library, lists its games, creates a game folder and resets", async () => {
    const openGame = vi.fn(async () => true);
    render(<LibraryHost openGame={openGame} />);
    expect(screen.getByText("No libraries added yet.")).toBeInTheDocument();

    await userEvent.click(screen.getByRole("button", { name: "Add test library" }));
    expect(await screen.findByText("1 library folder - 1 ready film folder - 2 clips-only")).toBeInTheDocument();
    expect(screen.getByRole("combobox", { name: "Choose Library Zizi season" })).toHaveValue("2024-25");
    expect(within(films()).getByRole("button", { name: /^1 North/ })).toBeInTheDocument();
    expect(within(films()).queryByRole("button", { name: /^5 East/ })).not.toBeInTheDocument();

    await userEvent.click(within(films()).getByRole("button", { name: /^2 South/ }));
    expect(openGame).toHaveBeenCalledWith("/Film/Zizi/2024-25/2 South");
    expect(JSON.parse(localStorage.getItem("morvane.settings")!).lastOpenedGamePath).toBe("/Film/Zizi/2024-25/2 South");

    vi.spyOn(window, "confirm").mockReturnValue(true);
    await userEvent.click(screen.getByRole("button", { name: "New Folder" }));
    const dialog = await screen.findByRole("dialog", { name: "Create Game Folder" });
    await userEvent.type(within(dialog).getByLabelText("Season"), "2025-26");
    await userEvent.type(within(dialog).getByRole("textbox", { name: "Game name" }), "1 Central");
    await userEvent.click(within(dialog).getByRole("button", { name: "Create Folder" }));
    await screen.findAllByText("Folder created. Add clips named like Clip 001.mp4, then refresh libraries.");
    await userEvent.click(screen.getByRole("button", { name: "Cancel creating game folder" }));

    await userEvent.selectOptions(screen.getByRole("combobox", { name: "Choose Library Zizi season" }), "2025-26");
    expect(within(films()).getByRole("button", { name: /^1 Central/ })).toBeInTheDocument();

    await userEvent.click(screen.getByRole("button", { name: "More library tools" }));
    await act(async () => {
      await userEvent.click(screen.getByRole("button", { name: "Reset Libraries" }));
    });
    expect(await screen.findByText("No libraries added yet.")).toBeInTheDocument();
    expect(screen.getByRole("status")).toHaveTextContent("Add a film folder, or add a folder that contains seasons and film.");
    expect(within(films()).queryByRole("button", { name: /^1 North/ })).not.toBeInTheDocument();
    expect(localStorage.getItem("morvane.settings")).toBeNull();
  });
});
