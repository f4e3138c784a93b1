import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";

// The page's logic modules (.ts, but not the shell's, which installs the bridge's receiver, nor
// a worker's entry) only define values when they load. Telling the bundler so lets it leave out
// a module none of whose exports the page uses, so that the first paint's script carries only
// what the first frame draws; components and style sheets keep their loading effects.
const logicModule = /\/src\/(?!shell\/)(?:[^/?]+\/)*[^/?]+(?<!Worker)\.ts$/;

const page = fileURLToPath(new URL("./index.html", import.meta.url));
const source = (path: string) => fileURLToPath(new URL(`./src/${path}`, import.meta.url));
// What the first opening of a game runs: the review's composition and views, the player's and the
// playlists' code. All of it is asked for together right after the first paint.
const reviewRoots = ["app/reviewComposition.ts", "player/PlaybackArea.tsx", "player/playerController.ts", "player/playerReview.ts", "playlists/PlaylistsRoot.tsx", "playlists/gamePlaylists.ts"].map(source);

interface ModuleGraph {
  getModuleInfo(id: string): { importedIds: readonly string[] } | null;
}

/** The modules `roots` import, directly or through others; dynamic imports left out. */
function staticImports(graph: ModuleGraph, roots: readonly string[]): Set<string> {
  const seen = new Set<string>();
  const pending = [...roots];
  for (let id = pending.pop(); id !== undefined; id = pending.pop()) {
    if (seen.has(id)) continue;
    seen.add(id);
    pending.push(...(graph.getModuleInfo(id)?.importedIds ?? []));
  }
  return seen;
}

/**
 * Two chunks by name: "index", the first paint's script (the page's entry and what it imports), and
 * "review", every other module the review's code imports. Split the bundler's own way, the
 * review's code came as a chain of chunks (the composition, the controller, the football filters,
 * the sport profiles), each asked for only once the one before had been read, and a game clicked
 * right after the listing waited for the whole chain. The first paint's modules are named too:
 * with any group, the bundler otherwise moves the modules the entry shares with the review into
 * small chunks of their own, which the first paint would then fetch one by one.
 */
function firstPaintAndReview() {
  // Worked out once per build: the bundler hands every call of a build the same graph.
  const chunksOf = new WeakMap<ModuleGraph, Map<string, string>>();
  return (id: string, graph: ModuleGraph): string | null => {
    let chunks = chunksOf.get(graph);
    if (!chunks) {
      const firstPaint = staticImports(graph, [page]);
      chunks = new Map([...firstPaint].map((member) => [member, "index"]));
      for (const member of staticImports(graph, reviewRoots)) if (!firstPaint.has(member)) chunks.set(member, "review");
      chunksOf.set(graph, chunks);
    }
    return chunks.get(id) ?? null;
  };
}

export default defineConfig({
  plugins: [react()],
  base: "/",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    // No module preload lists: a chunk loaded on demand brings the chunks it imports through the
    // web view's own module loader, from the page's local scheme, so a list of them in the entry
    // (about 2 KB, read before the first paint) would gain nothing. The style sheets of such
    // chunks are still loaded with them.
    modulePreload: false,
    rolldownOptions: {
      treeshake: { moduleSideEffects: (id: string) => !logicModule.test(id) },
      output: {
        codeSplitting: {
          groups: [{ name: firstPaintAndReview(), debugName: "first paint and review" }],
        },
      },
    },
  },
  worker: { format: "es" },
  test: {
    environment: "jsdom",
    globals: true,
    setupFiles: ["./src/testSetup.ts"],
    // The page flows type and click through whole dialogs; leave room for a busy machine.
    testTimeout: 15_000,
  },
});
