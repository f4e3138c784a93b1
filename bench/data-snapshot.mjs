// Data benchmark, in the real window (not a test): Velic Zizi's data stores read 1,000 game data
// files of about 20 KB for a listing, a recovery snapshot and a data backup document. The page's
// own modules run inside the program's page (bench/page_code.mjs) and every file is read and
// written through the real bridge. Reference, in turns in the same run: the same files read and
// parsed, and a file of the snapshot's size written, with plain Node file calls.
// Everything is written under one temporary folder that is removed at the end.
//
//   node bench/data-snapshot.mjs [count] [kilobytes]   (BENCH_ROUNDS, default 3; BENCH_SMOKE=1: 30 files of 4 KB, one round)
import { mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { pathToFileURL } from "node:url";
import { bundlePageCode, injectPageCode } from "./page_code.mjs";
import { benchRounds, comparisonLine, finishFigures, makeBenchFolder, printFigure, removeBenchFolder, sized, startProgram, stopProgram } from "./window.mjs";

const count = Number(process.argv[2] ?? sized(1000, 30));
const kilobytes = Number(process.argv[3] ?? sized(20, 4));
const rounds = benchRounds(3);

const pageModules = {
  "src/records/gameData.ts": ["gameIdForFolder", "gameOverlayJsonText", "normalizeGameOverlay"],
  "src/data/gameDataStore.ts": ["createGameDataStore"],
  "src/data/backups.ts": ["createBackups", "buildDataBackupFile", "backupJsonText"],
  "src/data/workspaceSettingsFile.ts": ["createWorkspaceSettingsFileStore"],
  "src/shell/shellPorts.ts": ["shellFileSystem", "shellDialogs", "shellKnownFolders"],
};

/** Writes the game data files, made by the page's own record functions (run under Node). */
async function writeGameFiles(folder, gameData, code) {
  const modulePath = join(folder, "page-data.mjs");
  writeFileSync(modulePath, code);
  const data = await import(pathToFileURL(modulePath).href);
  mkdirSync(gameData, { recursive: true });
  for (let game = 0; game < count; game += 1) {
    const gameFolder = `/media/film/2024/Game ${game} vs Lions`;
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
      if (clip % 10 === 0) text = data.gameOverlayJsonText(data.normalizeGameOverlay({ gameFolderPath: gameFolder, clips }, gameFolder));
    } while (text.length < kilobytes * 1024);
    writeFileSync(join(gameData, `${data.gameIdForFolder(gameFolder)}.json`), text);
  }
}

// In the page: the three jobs one after the other; answers their milliseconds.
const pageScript = `
  const done = arguments[0];
  const page = window.__velicBench;
  (async () => {
    // The stores over the shell's ports, made as the application makes them.
    const gameData = page.createGameDataStore(page.shellFileSystem);
    const settingsFile = page.createWorkspaceSettingsFileStore(page.shellFileSystem);
    const backups = page.createBackups({ fs: page.shellFileSystem, dialogs: page.shellDialogs, knownFolders: page.shellKnownFolders, gameData, settingsFile });
    const data = { ...page, listGameOverlays: gameData.listGameOverlays, createMetadataSnapshot: backups.createMetadataSnapshot, readWorkspaceSettingsFile: settingsFile.readWorkspaceSettingsFile };
    let begin = performance.now();
    const listing = await data.listGameOverlays();
    const list = performance.now() - begin;
    begin = performance.now();
    const snapshot = await data.createMetadataSnapshot("startup");
    const snapshotMs = performance.now() - begin;
    begin = performance.now();
    const files = await data.listGameOverlays();
    const read = await data.readWorkspaceSettingsFile();
    const document = data.buildDataBackupFile(files.overlays, new Date().toISOString(), files.skippedOverlays, read.settings, []);
    const length = data.backupJsonText(document).length;
    const backup = performance.now() - begin;
    done({ list, snapshot: snapshotMs, backup, read: listing.overlays.length, snapshotPath: snapshot && snapshot.path, length });
  })().catch((error) => done({ error: String(error && error.message || error) }));`;

/**
 * The reference: read and parse every file (the listing); that and writing a file of the
 * snapshot's size (the snapshot); that and serialising what was read (the backup document).
 */
function plainFiles(gameData, output, bytes) {
  const read = () => readdirSync(gameData).map((name) => JSON.parse(readFileSync(join(gameData, name), "utf8")));
  let begin = performance.now();
  const parsed = read();
  const list = performance.now() - begin;
  begin = performance.now();
  read();
  writeFileSync(output, "x".repeat(bytes));
  const snapshot = performance.now() - begin;
  rmSync(output);
  begin = performance.now();
  const length = JSON.stringify(read()).length;
  const backup = performance.now() - begin;
  if (parsed.length !== count || length === 0) throw new Error(`read ${parsed.length} files`);
  return { list, snapshot, backup };
}

const folder = makeBenchFolder();
try {
  const code = await bundlePageCode(folder, pageModules);
  const home = join(folder, "app-home");
  const appData = join(home, "data", "com.morvane.app");
  const gameData = join(appData, "game-data");
  const started = Date.now();
  await writeGameFiles(folder, gameData, code);
  console.log(`built ${count} game data files of about ${kilobytes} KB in ${Date.now() - started} ms`);

  const ours = [];
  const reference = [];
  let snapshotBytes = 0;
  const measureOurs = async () => {
    const program = await startProgram("app", { home });
    try {
      await new Promise((wait) => setTimeout(wait, sized(3000, 1000))); // the page's own start-up jobs
      await injectPageCode(program.app, code);
      await program.app.driver.manage().setTimeouts({ script: 600_000 });
      const result = await program.app.driver.executeAsyncScript(pageScript);
      if (result.error) throw new Error(result.error);
      if (result.read !== count) throw new Error(`the page read ${result.read} of ${count} files`);
      if (result.snapshotPath) {
        const path = join(appData, result.snapshotPath);
        snapshotBytes = statSync(path).size;
        rmSync(path);
      }
      ours.push(result);
    } finally {
      await stopProgram(program);
    }
  };
  for (let round = 0; round < rounds; round += 1) {
    if (round % 2 === 0) {
      await measureOurs();
      reference.push(plainFiles(gameData, join(folder, "plain-snapshot.json"), snapshotBytes));
    } else {
      reference.push(plainFiles(gameData, join(folder, "plain-snapshot.json"), snapshotBytes));
      await measureOurs();
    }
  }
  const line = (key, label) => printFigure(() => comparisonLine(label, "ms", ours.map((run) => run[key]), reference.map((run) => run[key]), { digits: 1 }));
  line("list", "list the game data files (reference: read and parse them)");
  line("snapshot", `recovery snapshot of ${(snapshotBytes / 1024 / 1024).toFixed(1)} MB (reference: read, parse, write as many bytes)`);
  line("backup", "data backup document (reference: read, parse, serialise)");
  finishFigures();
} finally {
  removeBenchFolder(folder);
}
