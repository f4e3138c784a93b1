// Benchmark: how long the data stores take to read 1,000 game data files of about 20 KB
// for a listing, a recovery snapshot and a data backup document.
//
// Run from the repository root after `npm ci` in ui/:  node bench/data-snapshot.mjs [count] [kilobytes]
//
// The page's TypeScript is bundled with rolldown (a dependency of Vite in ui/node_modules) and
// run under Node against a stand-in for the shell whose file-system calls read and write a
// real temporary folder, so the figures include real file reads and the bridge's JSON
// round trip, but not WebKit's message passing. This is a benchmark, not a test.
import { mkdtemp, mkdir, readFile, readdir, rm, stat, writeFile, unlink } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { createRequire } from "node:module";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const ui = path.join(root, "ui");
const count = Number(process.argv[2] ?? 1000);
const kilobytes = Number(process.argv[3] ?? 20);

const require = createRequire(path.join(ui, "package.json"));
const { build } = await import(pathToFileURL(require.resolve("rolldown")).href);

const work = await mkdtemp(path.join(tmpdir(), "velic-data-bench-"));
const appData = path.join(work, "appdata");
try {
  const entry = path.join(work, "entry.ts");
  await writeFile(
    entry,
    [
      `export { installFakeHost } from ${JSON.stringify(path.join(ui, "src/shell/fakeHost.ts"))};`,
      `export { listGameOverlays, gameIdForFolder, gameOverlayJsonText, normalizeGameOverlay } from ${JSON.stringify(path.join(ui, "src/data/gameData.ts"))};`,
      `export { createMetadataSnapshot, buildDataBackupFile, backupJsonText } from ${JSON.stringify(path.join(ui, "src/data/backups.ts"))};`,
      `export { readWorkspaceSettingsFile } from ${JSON.stringify(path.join(ui, "src/data/workspaceSettings.ts"))};`,
    ].join("\n"),
  );
  const bundle = path.join(work, "bundle.mjs");
  await build({ input: entry, output: { file: bundle, format: "esm" }, platform: "node", logLevel: "silent" });
  const data = await import(pathToFileURL(bundle).href);

  // A game data file of about the requested size: notes, tags and edited fields on many clips.
  await mkdir(path.join(appData, "game-data"), { recursive: true });
  const started = Date.now();
  for (let game = 0; game < count; game += 1) {
    const folder = `/media/film/2024/Game ${game} vs Lions`;
    const clips = {};
    let clip = 1;
    let text = "";
    do {
      clips[`clip-${clip}`] = {
        clipNumber: clip,
        favorite: clip % 3 === 0 ? true : undefined,
        notes: `Watch the backside linebacker on play ${clip}; he cheats inside on every run.`,
        tags: ["Blitz", "Red Zone"],
        fields: { DN: String((clip % 4) + 1), DIST: "10", "OFF FORM": "Trips Right", "OFF PLAY": "Inside Zone" },
      };
      clip += 1;
      if (clip % 10 === 0) text = data.gameOverlayJsonText(data.normalizeGameOverlay({ gameFolderPath: folder, clips }, folder));
    } while (text.length < kilobytes * 1024);
    await writeFile(path.join(appData, "game-data", `${data.gameIdForFolder(folder)}.json`), text);
  }
  console.log(`built ${count} game data files of about ${kilobytes} KB in ${Date.now() - started} ms`);

  const resolvePath = (args) => (args.baseDir === "appData" ? path.join(appData, String(args.path)) : String(args.path));
  data.installFakeHost(async (cmd, args) => {
    const file = resolvePath(args);
    switch (cmd) {
      case "plugin:fs|exists":
        return stat(file).then(() => true, () => false);
      case "plugin:fs|mkdir":
        await mkdir(file, { recursive: Boolean(args.recursive) });
        return null;
      case "plugin:fs|read_dir":
        return (await readdir(file, { withFileTypes: true })).map((entry) => ({
          name: entry.name,
          isDirectory: entry.isDirectory(),
          isFile: entry.isFile(),
          isSymlink: entry.isSymbolicLink(),
        }));
      case "plugin:fs|read_text_file":
        return readFile(file, "utf8");
      case "plugin:fs|write_text_file":
        await writeFile(file, String(args.contents));
        return null;
      case "plugin:fs|remove":
        await unlink(file);
        return null;
      default:
        throw `Command ${cmd} not found`;
    }
  });

  const time = async (label, task) => {
    const begin = performance.now();
    const result = await task();
    console.log(`${label}: ${(performance.now() - begin).toFixed(0)} ms`);
    return result;
  };
  const listing = await time("listGameOverlays", () => data.listGameOverlays());
  console.log(`  ${listing.overlays.length} read, ${listing.skippedOverlays.length} skipped`);
  const snapshot = await time("createMetadataSnapshot", () => data.createMetadataSnapshot("startup"));
  const written = await stat(path.join(appData, snapshot.path));
  console.log(`  wrote ${(written.size / 1024 / 1024).toFixed(1)} MB`);
  await time("data backup document (list, read settings, build, serialise)", async () => {
    const files = await data.listGameOverlays();
    const read = await data.readWorkspaceSettingsFile();
    const document = data.buildDataBackupFile(files.overlays, new Date().toISOString(), files.skippedOverlays, read.settings, []);
    return data.backupJsonText(document).length;
  });
} finally {
  await rm(work, { recursive: true, force: true });
}
