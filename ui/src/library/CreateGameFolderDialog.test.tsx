import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CreateGameFolderDialog } from "./CreateGameFolderDialog";
import { useState } from "react";
import { createLibraryStore, type LibraryStoreDependencies } from "./libraryStore";
import { useLibraryController } from "./useLibraryController";
import { gameFolder, installFakeTree, testLibraryScan, testConfirm, type FakeTree, type FolderTree } from "./testTree";

function Harness(
  props: Partial<LibraryStoreDependencies> & { currentGamePath?: string; onReady?: (controller: ReturnType<typeof useLibraryController>) => void },
) {
  const [store] = useState(() => createLibraryStore({ scan: testLibraryScan, confirm: testConfirm, ...props }));
  const controller = useLibraryController(store, props.currentGamePath);
  props.onReady?.(controller);
  return (
    <>
      <button type="button" onClick={() => void controller.openCreateGameFolder()}>
        New Folder
      </button>
      <p data-testid="status">{controller.libraryStatus}</p>
      <p data-testid="error">{controller.libraryError}</p>
      <CreateGameFolderDialog
        isOpen={controller.createDialog.isOpen}
        libraryRoots={controller.sortedRoots}
        form={controller.createDialog}
        seasonSuggestions={controller.seasonSuggestions}
        notice={controller.createDialog.notice}
        isCreating={controller.createDialog.isCreating}
        onChange={controller.updateCreateGameFolderForm}
        onCancel={controller.closeCreateGameFolder}
        onSubmit={(event) => void controller.submitCreateGameFolder(event)}
      />
    </>
  );
}

let fake: FakeTree | null = null;
let tree: FolderTree;
let createAnswer: (args: Record<string, string>) => unknown;

function serve() {
  fake = installFakeTree(tree, {
    otherCall: (cmd, args) => {
      if (cmd !== "create_game_folder") throw `Command ${cmd} not found`;
      return createAnswer(args.args as Record<string, string>);
    },
  });
}

function storeRoots(roots: string[]) {
  localStorage.setItem("morvane.settings", JSON.stringify({ libraryRoots: roots }));
}

beforeEach(() => {
  localStorage.clear();
  tree = { Film: { Zizi: { "2024": { "1 North": gameFolder(2) }, "2023": { "1 South": gameFolder(1) } } }, Other: {} };
  createAnswer = (args) => {
    const zizi = ((tree.Film as FolderTree).Zizi as FolderTree);
    const season = (zizi[args.seasonName] ??= {}) as FolderTree;
    season[args.gameName] = { "Clip 1.mp4": "" };
    return { path: `/Film/Zizi/${args.seasonName}/${args.gameName}` };
  };
  serve();
});
afterEach(() => {
  fake?.host.uninstall();
  vi.restoreAllMocks();
});

describe("Create Game Folder", () => {
  it("asks for a library first", async () => {
    render(<Harness />);
    await userEvent.click(screen.getByRole("button", { name: "New Folder" }));
    expect(screen.getByTestId("error")).toHaveTextContent("Add a library folder before creating a game folder.");
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });

  it.each([
    ["the default new-folder root", { library: { defaultNewFolderRootPath: "/Other/x" } }, "/Film/Zizi/2024/1 North", "/Other"],
    ["the root of the open game", {}, "/film/zizi/2024/1 north", "/Film/Zizi"],
    ["the first sorted root", {}, "", "/Other"],
  ])("preselects %s", async (_title, settings, currentGamePath, expected) => {
    storeRoots(["/Other", "/Film/Zizi"]);
    render(<Harness loadWorkspaceSettings={async () => settings} currentGamePath={currentGamePath} />);
    await userEvent.click(screen.getByRole("button", { name: "New Folder" }));
    const dialog = await screen.findByRole("dialog", { name: "Create Game Folder" });
    expect(dialog).toBeInTheDocument();
    expect(screen.getByRole("combobox", { name: "Library folder" })).toHaveValue(expected);
    expect(screen.getByLabelText("Season")).toHaveFocus();
  });

  it("previews the folder and validates as the user types", async () => {
    storeRoots(["/Film/Zizi"]);
    render(<Harness />);
    await userEvent.click(screen.getByRole("button", { name: "New Folder" }));
    const create = await screen.findByRole("button", { name: "Create Folder" });
    expect(screen.queryByText("Enter a season and game name.")).not.toBeInTheDocument();
    await userEvent.type(screen.getByLabelText("Season"), "2025");
    expect(screen.getByLabelText("Folder to create")).toHaveTextContent("/Film/Zizi/2025/Game");
    expect(screen.getByText("Enter a season and game name.")).toBeInTheDocument();
    expect(create).toBeDisabled();
    await userEvent.type(screen.getByRole("textbox", { name: "Game name" }), " Central");
    expect(screen.getByText(/Windows reserved characters/)).toBeInTheDocument();
    expect(create).toHaveAttribute("title", expect.stringContaining("Windows reserved characters"));
  });

  it("creates the folder after confirming, refreshes, and stays open for the next game", async () => {
    storeRoots(["/Film/Zizi"]);
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(true);
    let controller!: ReturnType<typeof useLibraryController>;
    render(<Harness onReady={(value) => (controller = value)} />);
    await act(() => controller.scanLibraries(controller.libraryState));
    await userEvent.click(screen.getByRole("button", { name: "New Folder" }));
    const season = await screen.findByRole("combobox", { name: "Season" });
    const suggestions = [...document.querySelectorAll("datalist option")].map((option) => option.getAttribute("value"));
    expect(suggestions).toEqual(["2024", "2023"]);
    await userEvent.type(season, "2025");
    await userEvent.type(screen.getByRole("textbox", { name: "Game name" }), "1 Central");
    await userEvent.click(screen.getByRole("button", { name: "Create Folder" }));

    expect(confirm).toHaveBeenCalledWith(
      "Create this folder?\n\n/Film/Zizi/2025/1 Central\n\nVelic Zizi will only create folders. It will not copy, move, or delete files.",
    );
    const done = "Folder created. Add clips named like Clip 001.mp4, then refresh libraries.";
    expect(await screen.findByRole("status")).toHaveTextContent(done);
    expect(screen.getByTestId("status")).toHaveTextContent(done);
    expect(fake!.host.calls.find((call) => call.cmd === "create_game_folder")?.args).toEqual({
      args: { libraryRoot: "/Film/Zizi", seasonName: "2025", gameName: "1 Central" },
    });
    expect(controller.games.map((game) => game.path)).toContain("/Film/Zizi/2025/1 Central");
    expect(screen.getByRole("textbox", { name: "Game name" })).toHaveValue("");
    expect(screen.getByLabelText("Season")).toHaveValue("2025");
    expect(screen.getByRole("dialog")).toBeInTheDocument();
  });

  it("does nothing when the user declines", async () => {
    storeRoots(["/Film/Zizi"]);
    vi.spyOn(window, "confirm").mockReturnValue(false);
    render(<Harness />);
    await userEvent.click(screen.getByRole("button", { name: "New Folder" }));
    await userEvent.type(await screen.findByLabelText("Season"), "2025");
    await userEvent.type(screen.getByRole("textbox", { name: "Game name" }), "1 Central");
    await userEvent.click(screen.getByRole("button", { name: "Create Folder" }));
    expect(fake!.host.calls.some((call) => call.cmd === "create_game_folder")).toBe(false);
    expect(screen.getByRole("textbox", { name: "Game name" })).toHaveValue("1 Central");
  });

  it("shows the command's sentence and cannot be closed while creating", async () => {
    storeRoots(["/Film/Zizi"]);
    vi.spyOn(window, "confirm").mockReturnValue(true);
    let finish!: (value: unknown) => void;
    createAnswer = () =>
      new Promise((_resolve, reject) => {
        finish = reject;
      });
    render(<Harness />);
    await userEvent.click(screen.getByRole("button", { name: "New Folder" }));
    await userEvent.type(await screen.findByLabelText("Season"), "2024");
    await userEvent.type(screen.getByRole("textbox", { name: "Game name" }), "1 North");
    await userEvent.click(screen.getByRole("button", { name: "Create Folder" }));

    expect(await screen.findByRole("button", { name: "Creating..." })).toBeDisabled();
    expect(screen.getByRole("status")).toHaveTextContent("Creating folder...");
    await userEvent.keyboard("{Escape}");
    await userEvent.pointer({ keys: "[MouseLeft]", target: document.querySelector(".app-info-backdrop")! });
    expect(screen.getByRole("dialog")).toBeInTheDocument();

    await act(async () =>
      finish("That game folder already exists. Choose a different name or add clips to the existing folder."),
    );
    expect(await screen.findByRole("alert")).toHaveTextContent("That game folder already exists.");
    await userEvent.type(screen.getByRole("textbox", { name: "Game name" }), "x");
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();

    (document.activeElement as HTMLElement | null)?.blur();
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });

  it("closes from the backdrop", async () => {
    storeRoots(["/Film/Zizi"]);
    render(<Harness />);
    await userEvent.click(screen.getByRole("button", { name: "New Folder" }));
    await screen.findByRole("dialog");
    await userEvent.pointer({ keys: "[MouseLeft]", target: document.querySelector(".app-info-backdrop")! });
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });
});
