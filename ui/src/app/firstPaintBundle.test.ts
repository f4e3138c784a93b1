// @vitest-environment node
// Builds the page with Vite (in memory) and checks which modules the first paint loads: the entry
// chunk and every chunk it imports statically. The code the first paint does not show stays in
// chunks that load on demand.
import { fileURLToPath } from "node:url";
import { build, type Rolldown } from "vite";

type OutputChunk = Extract<Rolldown.OutputChunk | Rolldown.OutputAsset, { type: "chunk" }>;

async function buildPage(): Promise<OutputChunk[]> {
  const root = fileURLToPath(new URL("../..", import.meta.url));
  const result = await build({
    root,
    configFile: fileURLToPath(new URL("../../vite.config.ts", import.meta.url)),
    logLevel: "silent",
    build: { write: false, minify: false, reportCompressedSize: false },
  });
  const outputs = Array.isArray(result) ? result : [result];
  return outputs.flatMap((output) => ("output" in output ? output.output : [])).filter((item) => item.type === "chunk");
}

// One build serves every case of this file.
let built: Promise<OutputChunk[]> | undefined;
const builtPage = () => (built ??= buildPage());

/** The modules of the chunk that holds `start` and of every chunk it imports statically. */
function modulesLoadedWith(chunks: OutputChunk[], start: OutputChunk): string[] {
  const byName = new Map(chunks.map((chunk) => [chunk.fileName, chunk]));
  const seen = new Set<string>();
  const visit = (chunk: OutputChunk) => {
    if (seen.has(chunk.fileName)) return;
    seen.add(chunk.fileName);
    for (const name of chunk.imports) {
      const imported = byName.get(name);
      if (imported) visit(imported);
    }
  };
  visit(start);
  return [...seen].flatMap((name) => byName.get(name)!.moduleIds).map((id) => id.replaceAll("\\", "/"));
}

function firstPaintModules(chunks: OutputChunk[]): string[] {
  const entry = chunks.find((chunk) => chunk.isEntry);
  if (!entry) throw new Error("the build has no entry chunk");
  return modulesLoadedWith(chunks, entry);
}

/** What loads with the module whose id ends with `path`: its chunk and the chunks that chunk imports. */
function modulesLoadedWithModule(chunks: OutputChunk[], path: string): string[] {
  const chunk = chunks.find((candidate) => candidate.moduleIds.some((id) => id.replaceAll("\\", "/").endsWith(path)));
  if (!chunk) throw new Error(`no chunk holds ${path}`);
  return modulesLoadedWith(chunks, chunk);
}

describe("the first paint's bundle", () => {
  it("leaves the spreadsheet reader, the dialogs, the package, export, backup and update code, the tour, help, the Add Game(s) flows and the sidebar's tree to later", async () => {
    const chunks = await builtPage();
    const firstPaint = firstPaintModules(chunks);
    // The page itself is there.
    expect(firstPaint.some((id) => id.endsWith("/src/app/App.tsx"))).toBe(true);
    expect(firstPaint.some((id) => id.endsWith("/src/library/LibrarySidebar.tsx"))).toBe(true);

    const deferred = [
      /\/src\/breakdown\/spreadsheet/,
      /\/@e965\/xlsx\//,
      /\/src\/video-export\//,
      /\/src\/packages\//,
      /\/src\/library\/CreateGameFolderDialog\.tsx$/,
      /\/src\/review\//,
      /\/src\/library\/addGamesFlow\.ts$/,
      /\/src\/add-games\/(cards|ziziDetailsFlow|ziziDetailsForm|candidateTeams)\.ts$/,
      /\/src\/data\/backups\.ts$/,
      /\/src\/breakdown\/csvExport\.ts$/,
      /\/src\/updates\//,
      /\/src\/help\//,
      /\/src\/tour\/(TourOverlay|GuidedTour|AddGamesReviewPreview)\.tsx$/,
      // The sidebar's tree (and the detection and team inference it uses) loads after the first
      // frame, as do the settings file's records and the breakdown's field catalogue.
      /\/src\/library\/(libraryTree|libraryTreeItem|treeDetection|folderNameRules|sidebarFilter)\.ts$/,
      /\/src\/add-games\/detection\.ts$/,
      /\/src\/data\/(organizations|workspaceSettingsFile)\.ts$/,
      /\/src\/records\/workspaceSettings\.ts$/,
      /\/src\/breakdown\/sportProfiles\.ts$/,
    ];
    for (const pattern of deferred) {
      expect(firstPaint.filter((id) => pattern.test(id))).toEqual([]);
    }
    // The dialog is still part of the page, in a chunk of its own.
    const allModules = chunks.flatMap((chunk) => chunk.moduleIds);
    expect(allModules.some((id) => id.replaceAll("\\", "/").endsWith("/src/library/CreateGameFolderDialog.tsx"))).toBe(true);
  }, 120_000);

  it("brings the review's code in one chunk that needs nothing but the first paint's script, so a first opening waits for one fetch", async () => {
    const chunks = await builtPage();
    const entry = chunks.find((chunk) => chunk.isEntry)!;
    const holding = (path: string) => chunks.find((chunk) => chunk.moduleIds.some((id) => id.replaceAll("\\", "/").endsWith(path)));
    const review = holding("/src/app/reviewComposition.ts")!;
    // What used to come as a chain of chunks: the controller, the filters and sport profiles it
    // imports, and the views, the player and the playlists asked for beside it.
    for (const path of [
      "/src/review/reviewController.ts",
      "/src/breakdown/footballFilters.ts",
      "/src/breakdown/sportProfiles.ts",
      "/src/review/ReviewTable.tsx",
      "/src/player/PlaybackArea.tsx",
      "/src/player/playerController.ts",
      "/src/playlists/PlaylistsRoot.tsx",
      "/src/playlists/gamePlaylists.ts",
    ]) {
      expect(holding(path)?.fileName, path).toBe(review.fileName);
    }
    expect(review.imports).toEqual([entry.fileName]);
    // The first paint's script is one file, the page's entry.
    expect(entry.imports).toEqual([]);
  }, 120_000);

  it("leaves the spreadsheet package out of what the review's views load: it comes only with a read on the page", async () => {
    const chunks = await builtPage();
    for (const view of ["/src/playlists/PlaylistsRoot.tsx", "/src/review/ReviewTable.tsx", "/src/review/EmptyReviewTable.tsx", "/src/app/reviewComposition.ts"]) {
      const loaded = modulesLoadedWithModule(chunks, view);
      expect(loaded.some((id) => id.endsWith(view))).toBe(true);
      expect(loaded.filter((id) => /\/@e965\/xlsx\/|\/src\/breakdown\/(spreadsheet|workbookLimits)\.ts$/.test(id))).toEqual([]);
    }
    // The reader is still part of the page, for reads where no worker runs.
    expect(modulesLoadedWithModule(chunks, "/src/breakdown/spreadsheet.ts").some((id) => id.includes("/@e965/xlsx/"))).toBe(true);
  }, 120_000);
});
