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

function firstPaintModules(chunks: OutputChunk[]): string[] {
  const byName = new Map(chunks.map((chunk) => [chunk.fileName, chunk]));
  const entry = chunks.find((chunk) => chunk.isEntry);
  if (!entry) throw new Error("the build has no entry chunk");
  const seen = new Set<string>();
  const visit = (chunk: OutputChunk) => {
    if (seen.has(chunk.fileName)) return;
    seen.add(chunk.fileName);
    for (const name of chunk.imports) {
      const imported = byName.get(name);
      if (imported) visit(imported);
    }
  };
  visit(entry);
  return [...seen].flatMap((name) => byName.get(name)!.moduleIds).map((id) => id.replaceAll("\\", "/"));
}

describe("the first paint's bundle", () => {
  it("leaves the spreadsheet reader, the dialogs, the package, export, backup and update code, the tour, help and the Add Game(s) flows to later", async () => {
    const chunks = await buildPage();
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
    ];
    for (const pattern of deferred) {
      expect(firstPaint.filter((id) => pattern.test(id))).toEqual([]);
    }
    // The dialog is still part of the page, in a chunk of its own.
    const allModules = chunks.flatMap((chunk) => chunk.moduleIds);
    expect(allModules.some((id) => id.replaceAll("\\", "/").endsWith("/src/library/CreateGameFolderDialog.tsx"))).toBe(true);
  }, 120_000);
});
