// Benchmark (not a test): builds a library of 2,000 game folders (season/game, 10 clips
// each) spread over 8 roots (the walk examines at most 300 subfolders per root), then times
// the page's scan and the sidebar's tree over it. Folder listings are answered from the real
// disk through a stand-in for the shell's read_dir, as JSON text like the bridge carries.
//
//   node bench/library-scan.mjs [--keep]
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { homedir, tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { performance } from "node:perf_hooks";

const here = dirname(fileURLToPath(import.meta.url));
const uiDir = join(here, "..", "ui");
const roots = 8;
const seasonsPerRoot = 5;
const gamesPerSeason = 50;
const clipsPerGame = 10;

async function loadVite() {
  const packageDir = join(uiDir, "node_modules", "vite");
  const manifest = JSON.parse(readFileSync(join(packageDir, "package.json"), "utf8"));
  const exported = manifest.exports?.["."];
  const entry = typeof exported === "string" ? exported : exported?.import;
  const file = typeof entry === "string" ? entry : entry?.default ?? manifest.module ?? manifest.main;
  return import(pathToFileURL(join(packageDir, file)).href);
}

async function bundleLibrary() {
  const { build } = await loadVite();
  const outDir = mkdtempSync(join(tmpdir(), "velic-bench-bundle-"));
  await build({
    configFile: false,
    logLevel: "silent",
    root: uiDir,
    build: {
      outDir,
      emptyOutDir: true,
      minify: false,
      lib: {
        entry: {
          scan: join(uiDir, "src/library/scan.ts"),
          libraryTree: join(uiDir, "src/library/libraryTree.ts"),
          sidebarModel: join(uiDir, "src/library/sidebarModel.ts"),
        },
        formats: ["es"],
      },
    },
  });
  const load = (name) => {
    const files = readdirSync(outDir);
    const file = files.find((entry) => entry === `${name}.js`) ?? files.find((entry) => entry === `${name}.mjs`);
    return import(pathToFileURL(join(outDir, file)).href);
  };
  const modules = { scan: await load("scan"), libraryTree: await load("libraryTree"), sidebarModel: await load("sidebarModel") };
  return { modules, cleanup: () => rmSync(outDir, { recursive: true, force: true }) };
}

function buildTree(base) {
  const started = performance.now();
  const libraryRoots = [];
  for (let root = 1; root <= roots; root += 1) {
    const rootPath = join(base, `Library ${root}`);
    libraryRoots.push(rootPath);
    for (let season = 0; season < seasonsPerRoot; season += 1) {
      const seasonPath = join(rootPath, `${2020 + season}-${21 + season}`);
      for (let game = 1; game <= gamesPerSeason; game += 1) {
        const gamePath = join(seasonPath, `${game} Opponent ${root}-${game}`);
        mkdirSync(gamePath, { recursive: true });
        for (let clip = 1; clip <= clipsPerGame; clip += 1) {
          writeFileSync(join(gamePath, `Wide - Clip ${String(clip).padStart(3, "0")}.mp4`), "");
        }
        if (game % 2 === 0) writeFileSync(join(gamePath, "breakdown.csv"), "");
      }
    }
  }
  return { libraryRoots, ms: performance.now() - started };
}

function installDiskHost() {
  let listings = 0;
  let listingMs = 0;
  globalThis.__VELIC_SHELL__ = { assetOrigin: "http://127.0.0.1:1/bench" };
  globalThis.webkit = {
    messageHandlers: {
      velic: {
        postMessage(text) {
          const { id, cmd, args } = JSON.parse(text);
          queueMicrotask(() => {
            const receive = globalThis.__velicBridge.receive;
            if (cmd !== "plugin:fs|read_dir") {
              receive(JSON.stringify({ kind: "reply", id, ok: false, error: `Command ${cmd} not found` }));
              return;
            }
            const started = performance.now();
            try {
              const entries = readdirSync(args.path, { withFileTypes: true }).map((entry) => ({
                name: entry.name,
                isDirectory: entry.isDirectory(),
                isFile: entry.isFile(),
                isSymlink: entry.isSymbolicLink(),
              }));
              const value = JSON.parse(JSON.stringify(entries));
              listings += 1;
              listingMs += performance.now() - started;
              receive(JSON.stringify({ kind: "reply", id, ok: true, value }));
            } catch (error) {
              receive(JSON.stringify({ kind: "reply", id, ok: false, error: String(error?.message ?? error) }));
            }
          });
        },
      },
    },
  };
  return { stats: () => ({ listings, listingMs }) };
}

const keep = process.argv.includes("--keep");
const { modules, cleanup } = await bundleLibrary();
const base = mkdtempSync(join(homedir(), "velic-film-bench-"));
try {
  const tree = buildTree(base);
  console.log(`built ${roots * seasonsPerRoot * gamesPerSeason} game folders (${roots * seasonsPerRoot * gamesPerSeason * clipsPerGame} clips) in ${tree.ms.toFixed(0)} ms under ${base}`);
  const host = installDiskHost();
  const { scanLibraryRoots } = modules.scan;
  const { libraryRootGroups, sortLibraryRoots } = modules.libraryTree;
  const { filterSidebar } = modules.sidebarModel;

  for (let run = 1; run <= 3; run += 1) {
    const before = host.stats();
    const started = performance.now();
    const result = await scanLibraryRoots(tree.libraryRoots);
    const scanMs = performance.now() - started;
    const after = host.stats();

    const treeStarted = performance.now();
    const groups = libraryRootGroups(sortLibraryRoots(tree.libraryRoots), result.games, result.unavailableRoots);
    const filtered = filterSidebar({
      gameGroups: groups,
      summaries: undefined,
      currentGamePath: "",
      sportFilter: "all",
      teamView: "all",
      teams: [],
      seasonChoice: "",
    });
    const treeMs = performance.now() - treeStarted;
    const listings = after.listings - before.listings;
    console.log(
      `run ${run}: ${result.games.length} games, ${result.unavailableRoots.length} unavailable; ` +
        `scan ${scanMs.toFixed(0)} ms (${listings} listings, ${((after.listingMs - before.listingMs) / listings).toFixed(3)} ms per listing on disk); ` +
        `sidebar tree ${treeMs.toFixed(0)} ms (${filtered.rootGroups.length} roots, ${filtered.seasonLabels.length} seasons)`,
    );
  }
} finally {
  cleanup();
  if (!keep) rmSync(base, { recursive: true, force: true });
}
