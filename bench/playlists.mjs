// Playlists and favourites benchmark, in the real window (not a test). A generated library of 200
// game folders (clips hard-linked from one small clip made with FFmpeg) is stored as the page
// stores it; 20 of the games have a 300-row breakdown and 50 favourites each in their game data
// files, the other 180 a small data file with one note, and the workspace settings hold one saved
// playlist of 500 items across the 20 games. Per round, the program starts with that library and:
//  - start-up: process start until the sidebar's Favorites count shows all 1,000 favourites;
//  - files read at start-up per game without favourites or playlist items, and per favourites game;
//  - opening Favorites (index loaded, no game open) until the first item's first video frame;
//  - Next from a game's last favourite into the next game (opened in the background) until its
//    first frame, against opening that game from the sidebar until its first frame;
//  - a star toggled in the Favorites view until the list shows the change (the next frame);
//  - a favourite toggled in the open game's table until the Favorites view lists it, and the
//    game files read meanwhile;
//  - the 500-item saved playlist opened from the sidebar until its view is drawn;
//  - adding a clip to it through the Add to Playlist dialog until the dialog has closed and
//    the status says "Added to playlist.";
//  - the Refresh of the playlist view: the most games loading at once and the files read per game.
// Files read are counted with the test build's `test_fs_calls` command, which records every call
// of the file-system service with its path and start and end (so build with -DVELIC_TEST_HOOKS=ON).
// A game "loads" from the start of its first call to the end of its last one in a Refresh, when
// only the clip index reads. Frames: the video frame callback of the player's <video> for the
// clip's asset URL. Targets (from the issue): start-up < 3 s with at most 2 games loading at once
// and one small file read per game without favourites; Favorites to the first frame < 500 ms;
// Next into another game < 1.2 s and ≤ 1.1 × the sidebar opening; star < 50 ms; no game read for
// the table's favourite; playlist view < 300 ms; dialog add < 150 ms.
// Everything is written under temporary folders that are removed at the end.
//
// Every timed step waits for its change on screen and fails naming its figure when that never
// shows; the star and the dialog add print the window's idle frame floor (bench/window.mjs),
// taken right before them, as their reference.
//
//   node bench/playlists.mjs [--rounds 1]        (BENCH_ROUNDS, default 3; BENCH_SMOKE=1: 20 games,
//   4 with 5 favourites, a 20-item playlist, one round)
import { spawnSync } from "node:child_process";
import { cpSync, linkSync, lstatSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { bundlePageCode } from "./page_code.mjs";
import {
  benchRounds,
  comparisonLine,
  filmTreeBase,
  finishFigures,
  installPageBench,
  makeBenchFolder,
  printFigure,
  removeBenchFolder,
  sized,
  startProgram,
  stopProgram,
  valueLine,
  warmMediaCache,
} from "./window.mjs";

const rounds = benchRounds(3);
const gameCount = sized(200, 20);
const favoriteGameCount = sized(20, 4);
const favoritesPerGame = sized(50, 5);
const breakdownRows = sized(300, 60);
const otherClipsPerGame = sized(20, 3);
const playlistItems = sized(500, 20);
const libraryStateKey = "morvane.settings";
const playlistName = "Bench Cutup";

// ---- the library --------------------------------------------------------------------------

function makeClip(path) {
  const result = spawnSync(
    "ffmpeg",
    [
      "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
      "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30:duration=2",
      "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "30", path,
    ],
    { encoding: "utf8" },
  );
  if (result.status !== 0) throw new Error(`ffmpeg failed: ${result.stderr}`);
}

const clipName = (number) => `Wide - Clip ${String(number).padStart(3, "0")}.mp4`;
/** The favourite clip numbers of a favourites game: 1, 7, 13, ... (50 of the 300). */
const favoriteNumbers = Array.from({ length: favoritesPerGame }, (_, index) => 1 + index * 6);

function breakdownText() {
  const lines = ["PLAY #,ODK,DN,DIST,OFF FORM,OFF PLAY,RESULT,GN/LS"];
  const plays = ["Power", "Counter", "Zone", "Slant", "Bootleg"];
  for (let play = 1; play <= breakdownRows; play += 1) {
    lines.push(`${play},${play % 3 === 0 ? "D" : "O"},${(play % 4) + 1},${(play * 7) % 11 || 10},Ace,${plays[play % plays.length]},Rush,${(play % 9) - 2}`);
  }
  return `${lines.join("\n")}\n`;
}

/**
 * The game folders under one library root ("<root>/2024 Football/Week NNN vs Opponent NNN"),
 * every tenth a favourites game (300 clips and a breakdown), the others 20 clips.
 */
function buildLibrary(root, clip) {
  const games = [];
  const breakdown = breakdownText();
  for (let number = 1; number <= gameCount; number += 1) {
    const name = `Week ${String(number).padStart(3, "0")} vs Opponent ${number}`;
    const path = join(root, "2024 Football", name);
    const isFavoriteGame = number % (gameCount / favoriteGameCount) === 1;
    mkdirSync(path, { recursive: true });
    const clips = isFavoriteGame ? breakdownRows : otherClipsPerGame;
    for (let clipNumber = 1; clipNumber <= clips; clipNumber += 1) linkSync(clip, join(path, clipName(clipNumber)));
    if (isFavoriteGame) writeFileSync(join(path, "breakdown.csv"), breakdown);
    games.push({ name, path, isFavoriteGame });
  }
  return games;
}

/** The page's own record functions, bundled for Node, so the files are written in the store's format. */
async function recordFunctions(folder) {
  const code = await bundlePageCode(
    folder,
    {
      "src/records/gameData.ts": ["createGameOverlay", "normalizeGameOverlay", "gameOverlayJsonText", "gameIdForFolder"],
      "src/records/workspaceSettings.ts": ["defaultWorkspaceSettings", "normalizeWorkspaceSettings", "workspaceSettingsJsonText"],
    },
    "playlists-records",
  );
  const path = join(folder, "playlists-records.mjs");
  writeFileSync(path, code);
  return import(pathToFileURL(path).href);
}

/** The game data files and the settings file, as the stores write them, under `appData`. */
function storeFiles(records, games) {
  const files = new Map();
  const favoriteGames = games.filter((game) => game.isFavoriteGame);
  for (const game of games) {
    const overlay = records.createGameOverlay(game.path);
    const clips = {};
    if (game.isFavoriteGame) {
      for (const number of favoriteNumbers) clips[`clip-${number}`] = { clipNumber: number, favorite: true };
      clips["clip-4"] = { clipNumber: 4, notes: "Watch the weak-side linebacker." };
    } else {
      clips["clip-3"] = { clipNumber: 3, notes: "Check the alignment." };
    }
    const record = records.normalizeGameOverlay({ ...overlay, clips, settings: { sportProfileId: "football" } }, game.path);
    files.set(`game-data/${records.gameIdForFolder(game.path)}.json`, records.gameOverlayJsonText(record));
  }
  // 25 items of each favourites game, taken in turns, so the list changes game at every item.
  const items = Array.from({ length: playlistItems }, (_, index) => {
    const game = favoriteGames[index % favoriteGames.length];
    return { gamePath: game.path, clipId: `clip-${2 + Math.floor(index / favoriteGames.length) * 11}` };
  });
  const now = new Date().toISOString();
  const settings = records.normalizeWorkspaceSettings({
    ...records.defaultWorkspaceSettings(),
    globalPlaylists: [{ id: "bench-playlist", name: playlistName, items, createdAt: now, updatedAt: now }],
  });
  files.set("workspace-settings/settings.json", records.workspaceSettingsJsonText(settings));
  return { files, items };
}

function writeStoreFiles(appDataDir, files) {
  for (const [relative, text] of files) {
    const path = join(appDataDir, relative);
    mkdirSync(join(path, ".."), { recursive: true });
    writeFileSync(path, text);
  }
}

// ---- page scripts -------------------------------------------------------------------------

// Installed once per page: every <video> that starts loading records when its first frame is
// shown, by the video frame callback, with the URL it plays and the page's clock.
const installFrameWatch = `
  if (!window.__benchFrames) {
    window.__benchFrames = [];
    document.addEventListener("loadstart", (event) => {
      const video = event.target;
      if (!(video instanceof HTMLVideoElement)) return;
      const src = video.currentSrc;
      video.requestVideoFrameCallback(() => window.__benchFrames.push({ src, at: performance.now() }));
    }, true);
  }`;

// Runs an action (the body of a function), then waits for the first frame of the clip whose
// asset URL ends with the encoded path, shown after the action. Answers {ms} or {error}.
const actionToFrame = (action) => `
  const [clipEnd, limit, done] = arguments;
  const started = performance.now();
  const failure = (() => { ${action} })();
  if (failure) return done({ error: failure });
  const check = () => {
    const frame = window.__benchFrames.find((entry) => entry.at >= started && entry.src.endsWith(clipEnd));
    if (frame) return done({ ms: frame.at - started });
    if (performance.now() - started > limit) {
      const last = window.__benchFrames.slice(-3).map((entry) => decodeURIComponent(entry.src.split("/").pop()));
      return done({ error: "no frame of " + decodeURIComponent(clipEnd) + " within " + limit + " ms; last frames: " + last.join(", ") });
    }
    setTimeout(check, 1);
  };
  check();`;

// Runs an action, then waits until a condition (an expression) holds and one more frame has been
// drawn. Answers {ms} or {error}.
const actionToCondition = (action, condition) => `
  const [limit, done] = arguments;
  const started = performance.now();
  const failure = (() => { ${action} })();
  if (failure) return done({ error: failure });
  const check = () => {
    if (${condition}) return requestAnimationFrame(() => setTimeout(() => done({ ms: performance.now() - started }), 0));
    if (performance.now() - started > limit) return done({ error: "never: " + ${JSON.stringify(condition)} });
    setTimeout(check, 0);
  };
  check();`;

const favoritesButton = `document.querySelector(".library-favorites button.library-entry")`;
const favoritesCount = `(document.querySelector(".library-favorites .library-count")?.textContent ?? "")`;
const viewHeading = `(document.querySelector(".favorites-view .favorites-view-heading span")?.textContent ?? "")`;
const gameButton = (name) =>
  `[...document.querySelectorAll(".library-game-button")].find((button) => button.querySelector(".library-game-title")?.textContent.trim() === ${JSON.stringify(name)})`;

async function run(app, script, ...args) {
  const result = await app.driver.executeAsyncScript(script, ...args);
  if (result?.error) throw new Error(result.error);
  return result;
}

/** Runs a timed step; its failure names the figure. */
async function measured(figure, step) {
  try {
    return await step;
  } catch (error) {
    throw new Error(`${figure}: ${error.message}`);
  }
}

// A star in the Favorites view pressed: timed until the list counts one clip less, and two frames
// later; the frame floor taken right before.
const starScript = `
  const [rowSelector, heading, figure, done] = arguments;
  const { timed } = window.__velicBenchPage;
  const star = document.querySelector(rowSelector + " .table-favorite-toggle");
  if (!star) return done({ error: figure + ": the row has no star" });
  const shown = () => (document.querySelector(".favorites-view .favorites-view-heading span")?.textContent ?? "");
  timed(figure, () => star.click(), () => shown() === heading, "the Favorites list counting " + heading, 5000)
    .then(done, (error) => done({ error: String(error && error.message || error) }));`;

async function untilPage(app, expression, limit = 60_000) {
  const deadline = Date.now() + limit;
  for (;;) {
    const value = await app.driver.executeScript(`return ${expression};`);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`never: ${expression}`);
    await new Promise((wait) => setTimeout(wait, 10));
  }
}

/**
 * Scrolls the table of a view (or the element that scrolls it) so that the row of that index is
 * mounted by the table's windowing, and waits until it is.
 */
async function scrollToRow(app, view, index) {
  await app.driver.executeScript(
    `const [view, index] = arguments;
    const wrap = document.querySelector(view + " section.table-wrap");
    const rowHeight = 31;
    for (let element = wrap; element; element = element.parentElement) {
      const overflow = getComputedStyle(element).overflowY;
      if (element.scrollHeight > element.clientHeight + 1 && (overflow === "auto" || overflow === "scroll")) {
        const table = wrap.querySelector("table");
        const tableTop = table.getBoundingClientRect().top - element.getBoundingClientRect().top + element.scrollTop;
        element.scrollTop = Math.max(0, tableTop + index * rowHeight - element.clientHeight / 2);
        break;
      }
    }`,
    view,
    index,
  );
  await untilPage(app, `document.querySelector('${view} tr.review-row[aria-rowindex="${index + 2}"]')`, 10_000);
}

/** Opens the collapsed groups of the sidebar until the game's button shows. */
async function showGameButton(app, name) {
  for (let attempt = 0; attempt < 5; attempt += 1) {
    if (await app.driver.executeScript(`return Boolean(${gameButton(name)});`)) return;
    await app.driver.executeScript(`for (const toggle of document.querySelectorAll('.library-sidebar [aria-expanded="false"]')) if (!toggle.closest(".library-game")) toggle.click();`);
    await new Promise((wait) => setTimeout(wait, 100));
  }
  throw new Error(`the sidebar never showed ${name}`);
}

const reviewRow = (rowIndex) => `section[aria-label="Import review table"] tr.review-row[aria-rowindex="${rowIndex}"]`;
const addFigure = "clip added through the Add to Playlist dialog";

// Opens the row's Actions menu and its "Add to Playlist" entry in one go (a menu closes at any
// scroll or focus elsewhere, so it is not left open between two scripts), until the dialog
// offers the playlist. Answers {count} (the playlist's entries in the sidebar) or {error}.
const openAddDialog = `
  const [rowSelector, playlist, figure, done] = arguments;
  const { until, settle } = window.__velicBenchPage;
  const dialog = () => [...document.querySelectorAll('[role="dialog"]')].find((element) => element.querySelector("h2")?.textContent.trim() === "Add to Playlist");
  const choice = () => [...(dialog()?.querySelectorAll("button") ?? [])].find((button) => button.title === playlist);
  const entry = () => [...document.querySelectorAll('[role="menu"] [role="menuitem"]')].find((item) => item.textContent.trim() === "Add to Playlist");
  const sidebarCount = () => Number([...document.querySelectorAll(".library-playlists button")].find((button) => button.querySelector("span")?.textContent === playlist)?.querySelector(".library-count")?.textContent);
  (async () => {
    const toggle = document.querySelector(rowSelector + ' button[aria-haspopup="menu"]');
    if (!toggle) throw new Error(figure + ": the row has no Actions button");
    toggle.click();
    await until(entry, figure, "the Add to Playlist entry of the row's Actions menu");
    entry().click();
    await settle(() => choice() && !choice().disabled, figure, "the dialog offering " + playlist);
    done({ count: sidebarCount() });
  })().catch((error) => done({ error: String(error && error.message || error) }));`;

// The dialog's choice pressed: timed until the dialog has closed, the status says so and the
// sidebar counts one entry more, and two frames later; the frame floor taken right before.
const addChoice = `
  const [playlist, count, figure, done] = arguments;
  const { timed } = window.__velicBenchPage;
  const dialog = () => [...document.querySelectorAll('[role="dialog"]')].find((element) => element.querySelector("h2")?.textContent.trim() === "Add to Playlist");
  const choice = () => [...(dialog()?.querySelectorAll("button") ?? [])].find((button) => button.title === playlist);
  const sidebarCount = () => Number([...document.querySelectorAll(".library-playlists button")].find((button) => button.querySelector("span")?.textContent === playlist)?.querySelector(".library-count")?.textContent);
  const status = () => [...document.querySelectorAll('[role="status"]')].some((element) => element.textContent.trim() === "Added to playlist.");
  timed(figure, () => choice().click(), () => !dialog() && status() && sidebarCount() === count + 1,
    "the dialog closed, \\"Added to playlist.\\" and " + (count + 1) + " entries in the sidebar", 20000)
    .then(done, (error) => done({ error: String(error && error.message || error) }));`;

/** Pauses the player when it plays (a clip that ends moves the table on, which closes menus). */
async function pausePlayer(app) {
  const paused = await app.driver.executeScript(
    `const button = document.querySelector('section.player-panel button[aria-label="Pause"]');
    if (button) button.click();
    return Boolean(button);`,
  );
  if (paused) await untilPage(app, `document.querySelector('section.player-panel button[aria-label="Play"]')`, 10_000);
}

/** The open game's row added to the saved playlist through Actions > Add to Playlist: the choice's press until the dialog has closed with its status. */
async function addThroughDialog(app, rowIndex, figure) {
  await pausePlayer(app);
  const { count } = await run(app, openAddDialog, reviewRow(rowIndex), playlistName, figure);
  if (!Number.isInteger(count)) throw new Error(`${figure}: the sidebar shows no entry count for ${playlistName}`);
  const added = await run(app, addChoice, playlistName, count, figure);
  return { ms: added.ms, floor: added.floor };
}

// ---- file calls ---------------------------------------------------------------------------

async function takeFileCalls(app) {
  const result = await app.call("test_fs_calls");
  if (!result.ok) throw new Error(`test_fs_calls failed (is the program a test build?): ${result.error}`);
  return result.value;
}

/** Every call until none has come for 600 ms (the page's loading has ended). */
async function callsUntilQuiet(app) {
  const calls = [];
  let quiet = 0;
  while (quiet < 3) {
    await new Promise((wait) => setTimeout(wait, 200));
    const taken = await takeFileCalls(app);
    calls.push(...taken);
    quiet = taken.length === 0 ? quiet + 1 : 0;
  }
  return calls;
}

const readCommands = new Set(["read_text_file", "read_file", "read_dir"]);

/** The reads of each game (its data file, or anything inside its folder), by game path. */
function readsByGame(calls, games, records) {
  const byDataFile = new Map(games.map((game) => [`game-data/${records.gameIdForFolder(game.path)}.json`, game]));
  const byGame = new Map(games.map((game) => [game.path, []]));
  for (const call of calls) {
    if (!readCommands.has(call.command)) continue;
    const game = call.baseDir === "appData" ? byDataFile.get(call.path) : games.find((entry) => call.path === entry.path || call.path.startsWith(`${entry.path}/`));
    if (game) byGame.get(game.path).push(call);
  }
  return byGame;
}

/** The most games whose calls overlap in time, a game spanning its first call's start to its last call's end. */
function mostGamesAtOnce(byGame) {
  const edges = [];
  for (const calls of byGame.values()) {
    if (calls.length === 0) continue;
    edges.push([Math.min(...calls.map((call) => call.startedUs)), 1]);
    edges.push([Math.max(...calls.map((call) => call.endedUs)), -1]);
  }
  edges.sort((left, right) => left[0] - right[0] || left[1] - right[1]);
  let open = 0;
  let most = 0;
  for (const [, step] of edges) {
    open += step;
    most = Math.max(most, open);
  }
  return most;
}

function readSummary(byGame, games) {
  const describe = (list) => {
    const counts = list.map((game) => byGame.get(game.path));
    const dataReads = counts.map((calls) => calls.filter((call) => call.baseDir === "appData").length);
    const folderReads = counts.map((calls) => calls.filter((call) => call.baseDir !== "appData").length);
    const bytes = (values) => `${Math.min(...values)}–${Math.max(...values)}`;
    return { data: bytes(dataReads), folder: bytes(folderReads), dataMax: Math.max(...dataReads), folderMax: Math.max(...folderReads) };
  };
  return { plain: describe(games.filter((game) => !game.isFavoriteGame)), favorites: describe(games.filter((game) => game.isFavoriteGame)) };
}

const names = {
  startUp: `start-up to the complete Favorites list (${(favoriteGameCount * favoritesPerGame).toLocaleString("en")} clips)`,
  openFavorites: "Favorites (index loaded, no game open) to the first item's first frame",
  next: "Next into another game (opened in the background) to its first frame",
  sidebarOpen: "the same game opened from the sidebar to its first frame",
  star: "star toggled in the Favorites view to the list changed",
  tableStar: "favourite set in the open game's table to listed in Favorites",
  playlistView: `${playlistItems}-item saved playlist view drawn`,
  refresh: "Refresh of the playlist view until loaded",
};

// ---- one round ----------------------------------------------------------------------------

async function measureRound(home, games, records, figures, notes) {
  const favoriteGames = games.filter((game) => game.isFavoriteGame);
  const [first] = favoriteGames;
  const program = await startProgram("app", { home });
  const { app } = program;
  await app.driver.manage().setTimeouts({ script: 120_000 });
  try {
    await installPageBench(app);
    // Start-up: the page's clock when the sidebar counts every favourite.
    const complete = await run(
      app,
      `const done = arguments[0];
      const check = () => {
        if (${favoritesCount} === "${favoriteGameCount * favoritesPerGame}") return done({ at: performance.timeOrigin + performance.now(), already: !window.__benchWatching });
        window.__benchWatching = true;
        setTimeout(check, 1);
      };
      check();`,
    );
    if (complete.already) notes.add("start-up: the Favorites list was already complete when the benchmark first looked; the figure is an upper bound");
    figures.startUp.push(complete.at - program.started);
    // Every game's reads since the start (the library scan, the sidebar's summaries, the index).
    const startUpCalls = await callsUntilQuiet(app);
    if (process.env.BENCH_DUMP) writeFileSync(`${process.env.BENCH_DUMP}-startup.json`, JSON.stringify(startUpCalls));
    const startUpReads = readSummary(readsByGame(startUpCalls, games, records), games);
    figures.startUpReads.push(startUpReads);

    await app.driver.executeScript(installFrameWatch);
    // Favorites, with the index loaded and no game open, to the first item's first frame.
    const firstClip = encodeURIComponent(join(first.path, clipName(favoriteNumbers[0])));
    figures.openFavorites.push((await measured(names.openFavorites, run(app, actionToFrame(`${favoritesButton}.click();`), firstClip, 20_000))).ms);

    // The first game's last favourite, then Next into the second game.
    const lastClip = encodeURIComponent(join(first.path, clipName(favoriteNumbers.at(-1))));
    await scrollToRow(app, ".favorites-view", favoritesPerGame - 1);
    await untilPage(app, `document.querySelector('.favorites-view tr.review-row[aria-rowindex="${favoritesPerGame + 1}"]')`);
    await run(app, actionToFrame(`document.querySelector('.favorites-view tr.review-row[aria-rowindex="${favoritesPerGame + 1}"]').click();`), lastClip, 20_000);
    // The game Next goes into is the one the list shows after the first game's favourites.
    const secondPath = await app.driver.executeScript(
      `return document.querySelector('.favorites-view tr.review-row[aria-rowindex="${favoritesPerGame + 2}"]')?.getAttribute("data-source-path");`,
    );
    const second = favoriteGames.find((game) => game.path === secondPath);
    if (!second) throw new Error(`${names.next}: the Favorites list shows no other favourites game after the first one's (${secondPath})`);
    const third = favoriteGames.find((game) => game !== first && game !== second);
    const secondClip = encodeURIComponent(join(second.path, clipName(favoriteNumbers[0])));
    figures.next.push((await measured(names.next, run(app, actionToFrame(`document.querySelector('button[aria-label="Next matched clip"]').click();`), secondClip, 20_000))).ms);

    // The same game opened from the sidebar (after another one), to its first row's first frame.
    await showGameButton(app, third.name);
    await run(app, actionToFrame(`${gameButton(third.name)}.click();`), encodeURIComponent(join(third.path, clipName(1))), 20_000);
    await showGameButton(app, second.name);
    figures.sidebarOpen.push(
      (await measured(names.sidebarOpen, run(app, actionToFrame(`${gameButton(second.name)}.click();`), encodeURIComponent(join(second.path, clipName(1))), 20_000))).ms,
    );

    // A star in the Favorites view (an item of a game that is not open) until the list shows it.
    await run(app, actionToCondition(`${favoritesButton}.click();`, `${viewHeading} === "${favoriteGameCount * favoritesPerGame} clips"`), 20_000);
    await scrollToRow(app, ".favorites-view", 2);
    const starred = await app.driver.executeScript(
      `const row = document.querySelector('.favorites-view tr.review-row[aria-rowindex="4"]'); return row.getAttribute("data-source-path");`,
    );
    if (starred === second.path) notes.add("star: the starred item belongs to the open game");
    const star = await run(app, starScript, '.favorites-view tr.review-row[aria-rowindex="4"]', `${favoriteGameCount * favoritesPerGame - 1} clips`, names.star);
    figures.star.push(star.ms);
    figures.starFloor.push(star.floor);

    // A favourite set in the open game's table, then Favorites: listed, with no game read meanwhile.
    await run(app, actionToCondition(`[...document.querySelectorAll(".favorites-view button")].find((button) => button.textContent.trim() === "Open Source Zizi").click();`, `document.querySelector('section[aria-label="Import review table"] tr.review-row[aria-rowindex="3"]')`), 20_000);
    await takeFileCalls(app);
    const tableStar = await measured(names.tableStar, run(
      app,
      actionToCondition(
        `document.querySelector('section[aria-label="Import review table"] tr.review-row[aria-rowindex="3"] .table-favorite-toggle').click();
        setTimeout(() => ${favoritesButton}.click(), 0);`,
        `${viewHeading} === "${favoriteGameCount * favoritesPerGame} clips"`,
      ),
      20_000,
    ));
    figures.tableStar.push(tableStar.ms);
    await new Promise((wait) => setTimeout(wait, 300));
    const tableStarCalls = await takeFileCalls(app);
    // The save's own look at the file it replaces (read_file of the data file) is not a load.
    const loads = tableStarCalls.filter(
      (call) => readCommands.has(call.command) && !(call.command === "read_file" && call.baseDir === "appData" && call.path.startsWith("game-data/")),
    );
    figures.tableStarReads.push(loads.length);
    if (loads.length > 0) notes.add(`table star: game files read: ${[...new Set(loads.map((call) => call.path))].slice(0, 5).join(", ")}`);

    // The saved playlist from the sidebar until its 500 items are drawn.
    const playlistButton = `[...document.querySelectorAll(".library-playlists button.library-entry")].find((button) => button.querySelector("span")?.textContent === ${JSON.stringify(playlistName)})`;
    figures.playlistView.push(
      (
        await measured(names.playlistView, run(
          app,
          actionToCondition(
            `${playlistButton}.click();`,
            `document.querySelector(".user-playlist-view tr.review-row") && ${viewHeading} === "${playlistItems} clips"`,
          ),
          20_000,
        ))
      ).ms,
    );

    // A clip of the open game added to the playlist through the dialog.
    await run(app, actionToCondition(`[...document.querySelectorAll(".favorites-view button")].find((button) => button.textContent.trim() === "Open Source Zizi").click();`, `document.querySelector('section[aria-label="Import review table"] tr.review-row[aria-rowindex="5"]')`), 20_000);
    // The first change of a saved playlist in ten minutes waits for the recovery snapshot that is
    // due (every game's data read and written into one file); the next one finds it taken.
    const add = await addThroughDialog(app, 5, `${addFigure}, the recovery snapshot due`);
    figures.add.push(add.ms);
    figures.addFloor.push(add.floor);
    const addAgain = await addThroughDialog(app, 7, `${addFigure}, the snapshot taken before`);
    figures.addAgain.push(addAgain.ms);
    figures.addAgainFloor.push(addAgain.floor);

    // The playlist view's Refresh with playback paused (a clip that ends would open the next
    // item's game): only the index reads.
    await run(app, actionToCondition(`${playlistButton}.click();`, `${viewHeading} === "${playlistItems + 2} clips" && !document.querySelector(".favorites-view[aria-busy]")`), 60_000);
    await untilPage(app, `document.querySelector('section.player-panel button[aria-label="Pause"]')`, 20_000);
    await app.driver.executeScript(`document.querySelector('section.player-panel button[aria-label="Pause"]').click();`);
    await untilPage(app, `document.querySelector('section.player-panel button[aria-label="Play"]')`, 10_000);
    await callsUntilQuiet(app);
    const refresh = await measured(names.refresh, run(
      app,
      actionToCondition(
        `[...document.querySelectorAll(".user-playlist-view button")].find((button) => button.textContent.trim() === "Refresh").click();
        window.__benchRefreshSeen = false;`,
        `(window.__benchRefreshSeen ||= Boolean(document.querySelector(".favorites-view[aria-busy]"))) && !document.querySelector(".favorites-view[aria-busy]")`,
      ),
      60_000,
    ));
    figures.refresh.push(refresh.ms);
    const refreshCalls = await takeFileCalls(app);
    if (process.env.BENCH_DUMP) writeFileSync(`${process.env.BENCH_DUMP}-refresh.json`, JSON.stringify(refreshCalls));
    const refreshReads = readsByGame(refreshCalls, games, records);
    figures.refreshAtOnce.push(mostGamesAtOnce(refreshReads));
    figures.refreshReads.push(readSummary(refreshReads, games));
  } finally {
    await stopProgram(program);
  }
}

// ---- main ---------------------------------------------------------------------------------

function line(label, values, unit, target, digits = 0) {
  printFigure(() => valueLine(label, unit, values, { digits, target: target === "none" ? null : target }));
}

const folder = makeBenchFolder("velic-playlists-bench-");
const filmFolder = makeBenchFolder("velic-film-bench-", filmTreeBase());
try {
  // In the film folder (outside the library root): hard links stay on one file system.
  const clip = join(filmFolder, "clip.mp4");
  makeClip(clip);
  const root = join(filmFolder, "Film");
  const games = buildLibrary(root, clip);
  const records = await recordFunctions(folder);
  const { files } = storeFiles(records, games);
  console.log(
    `built ${gameCount} game folders (${favoriteGameCount} with ${breakdownRows} clips, a breakdown and ${favoritesPerGame} favourites, ` +
      `${gameCount - favoriteGameCount} with ${otherClipsPerGame} clips; clips hard-linked) and a saved playlist of ${playlistItems} items under ${filmFolder}`,
  );

  // A home with the library stored as the page stores it; each round starts from a copy of it.
  const template = join(folder, "home-template");
  const prepared = await startProgram("app", { home: template });
  await prepared.app.driver.executeScript(
    `localStorage.setItem("${libraryStateKey}", JSON.stringify({ version: 4, libraryRoots: arguments[0] }));`,
    [root],
  );
  // One clip played, as on a computer that has played film before.
  await warmMediaCache(prepared, clip);
  await stopProgram(prepared);

  const figures = {
    startUp: [], startUpReads: [], openFavorites: [], next: [], sidebarOpen: [], star: [], tableStar: [], tableStarReads: [],
    playlistView: [], add: [], addFloor: [], addAgain: [], addAgainFloor: [], starFloor: [], refresh: [], refreshAtOnce: [], refreshReads: [],
  };
  const notes = new Set();
  for (let round = 0; round < rounds; round += 1) {
    const home = join(folder, `home-${round}`);
    // Sockets the last program left in its runtime folder (the accessibility bus) are not copied.
    cpSync(template, home, { recursive: true, filter: (source) => !lstatSync(source).isSocket() });
    writeStoreFiles(join(home, "data", "com.morvane.app"), files);
    await measureRound(home, games, records, figures, notes);
  }

  const loadAverage = spawnSync("uptime", { encoding: "utf8" }).stdout.trim();
  console.log(`load: ${loadAverage}`);
  line(names.startUp, figures.startUp, "ms", "< 3000 ms");
  const lastStart = figures.startUpReads.at(-1);
  console.log(
    `start-up reads per game without favourites or playlist items (test build's file call record): data file ${lastStart.plain.data} ` +
      `in all (every reader at start-up; the clip index's own share is the Refresh's below), inside the folder ${lastStart.plain.folder}; ` +
      `per favourites game: data file ${lastStart.favorites.data}, inside the folder ${lastStart.favorites.folder}`,
  );
  line("Refresh of the playlist view, most games loading at once", figures.refreshAtOnce, "games", "≤ 2");
  const lastRefresh = figures.refreshReads.at(-1);
  console.log(
    `Refresh reads per game without favourites or playlist items: data file ${lastRefresh.plain.data}, inside the folder ${lastRefresh.plain.folder}, ` +
      `target 1 small file; per favourites game: data file ${lastRefresh.favorites.data}, inside the folder ${lastRefresh.favorites.folder}`,
  );
  line(names.refresh, figures.refresh, "ms", "none");
  line(names.openFavorites, figures.openFavorites, "ms", "< 500 ms");
  printFigure(() => comparisonLine(`${names.next} (reference: ${names.sidebarOpen})`, "ms", figures.next, figures.sidebarOpen, { target: "< 1200 ms and ratio ≤ 1.1" }));
  printFigure(() => comparisonLine(`${names.star} (reference: the idle frame floor)`, "ms", figures.star, figures.starFloor, { digits: 1, target: "< 50 ms" }));
  line(names.tableStar, figures.tableStar, "ms", "none");
  line("game files read meanwhile", figures.tableStarReads, "reads", "0");
  line(names.playlistView, figures.playlistView, "ms", "< 300 ms");
  printFigure(() => comparisonLine(`${addFigure}, the recovery snapshot due (reference: the idle frame floor)`, "ms", figures.add, figures.addFloor, { digits: 1, target: "< 150 ms" }));
  printFigure(() => comparisonLine(`${addFigure}, the snapshot taken before (reference: the idle frame floor)`, "ms", figures.addAgain, figures.addAgainFloor, { digits: 1, target: "< 150 ms" }));
  for (const note of notes) console.log(`note: ${note}`);
  finishFigures();
} finally {
  removeBenchFolder(folder);
  removeBenchFolder(filmFolder);
}
