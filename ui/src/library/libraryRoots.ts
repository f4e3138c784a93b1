// The library folders in the sidebar's order, each with the games found under it, and a folder's
// season folder names. Plain and small, without the tree's grouping (libraryTree.ts), so the
// library can show its folders before the tree's code has loaded.
import { normalizePath, pathBaseName, pathContains, samePath } from "../primitives/paths";
import type { LibraryGame, UnavailableRoot } from "./scan";
import { compareTreeNames } from "./treeNameOrder";

export interface LibraryRootGroup {
  rootPath: string;
  rootName: string;
  games: LibraryGame[];
  unavailableRoot?: UnavailableRoot;
}

export function sortLibraryRoots(roots: string[]): string[] {
  return [...roots].sort(
    (a, b) => compareTreeNames(pathBaseName(a), pathBaseName(b)) || compareTreeNames(a, b),
  );
}

export function isNestedRootCovered(root: string, allRoots: string[], games: LibraryGame[]): boolean {
  return allRoots.some(
    (other) =>
      !samePath(other, root) &&
      pathContains(other, root) &&
      games.some((game) => samePath(game.rootPath, other) && pathContains(root, game.path)),
  );
}

export function libraryRootGroups(
  sortedRoots: string[],
  games: LibraryGame[],
  unavailableRoots: UnavailableRoot[],
): LibraryRootGroup[] {
  const byRoot = new Map<string, LibraryGame[]>();
  for (const game of games) {
    const key = normalizePath(game.rootPath);
    const list = byRoot.get(key);
    if (list) list.push(game);
    else byRoot.set(key, [game]);
  }
  return sortedRoots
    .filter((root) => !isNestedRootCovered(root, sortedRoots, games))
    .map((root) => {
      const group: LibraryRootGroup = {
        rootPath: root,
        rootName: pathBaseName(root),
        games: byRoot.get(normalizePath(root)) ?? [],
      };
      const unavailable = unavailableRoots.find((entry) => samePath(entry.path, root));
      if (unavailable) group.unavailableRoot = unavailable;
      return group;
    });
}

export function seasonFolderNames(games: LibraryGame[], root: string): string[] {
  const names: string[] = [];
  for (const game of games) {
    const first = game.parentSegments[0];
    if (first && samePath(game.rootPath, root) && !names.includes(first)) names.push(first);
  }
  return names.sort(compareTreeNames);
}
