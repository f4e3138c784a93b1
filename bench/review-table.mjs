// Review table benchmark, in the real window (not a test). A library of two games, one of 5,000
// and one of 2,000 clip files (hard links to one tiny 30-second clip made with FFmpeg, long enough
// that playback never moves on to the next row during a run), each with a breakdown CSV of as
// many rows and 15 football columns, stored as the library the way the page stores it. Opening a
// game starts its first clip; the player is paused before each timed interaction (a playing
// video costs the window frames of its own, see --with-playback). Figures, per run (a fresh
// program each run):
//  - open: a click on the 5,000-clip game in the sidebar until the first frame that shows its
//    table has been drawn (< 1.5 s); the same game opened again after the other one, in the same
//    run, is the reference of that first open (≤ 1.3×: the first open pays no fixed cost);
//  - first render: from the start of the task that puts the table's rows into the document until
//    the first frame that shows them has been drawn, for the 5,000-row game (< 150 ms) and the
//    2,000-row game (< 100 ms);
//  - rows in the DOM: the most review rows mounted at any check, scrolling included (never > 120);
//  - the timeline of each opening (no target): the steps the page marks ("velic-open:<step>":
//    folder scanned, saved data read, breakdown read, rows merged, committed), the task that puts
//    the rows in (its start and the end of its script), the frame that draws them (its animation
//    callbacks, then drawn), each from the click;
//  - a keystroke in "Search rows" (typing and Backspace, each changing the shown rows) until the
//    status line counts the rows of the new search and two frames later (< 50 ms); a quick filter
//    click likewise until the count changed (< 50 ms);
//  - scrolling the table at 3,000 px/s for 3 s (scrollTop stepped from each animation frame): the
//    median and 95th percentile frame against the idle frame (half the frame floor taken on the
//    idle page right before; ≤ 1.5× and ≤ 3×);
//  - a row click, a favourite toggle and a cell edit (Enter in its editor) until the change is on
//    screen and two frames later (< 30 ms); Enter until the next row's editor has the focus,
//    counted from the answer of the write (< 50 ms), and until that answer. The edited cell leaves
//    its editor only once the write has answered, so the cell edit's figure holds the write. The player loads a newly selected row's clip
//    a frame or two after the selection shows; after a row click or an edit the benchmark waits
//    until the player holds that clip (a check that the clip still follows the selection), so the
//    pause before the next interaction finds it.
// Every interaction waits for its change; one that never shows fails the figure by name.
// Reference for the interactions: the window's frame floor, taken right before each interaction
// on the idle page (bench/window.mjs: no load, no video starting, the median of five two-frame
// waits). Medians (range) over the runs. Everything is written under temporary folders (the film
// outside the home folder and without a folder name the scan skips) that are removed at the end.
//
//   node bench/review-table.mjs [--rounds N] [--rows N] [--with-playback]
//   (--rounds: default 5, or BENCH_ROUNDS; --rounds 1 is the quick look; --with-playback keeps the
//   player playing during the interactions, as a coach working beside the video would; --rows:
//   the rows of the bigger game instead of 5,000, to compare opens of 500 / 5,000 / 20,000 rows;
//   BENCH_SMOKE=1: games of 200 and 100 rows, one round; BENCH_VERBOSE=1: each run's figures, an
//   open's with the time from the click until the task that puts the rows in began)
import { cpSync, linkSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startWithLibrary } from "../e2e/pageHelpers.mjs";
import {
  benchRounds,
  comparisonLine,
  filmTreeBase,
  finishFigures,
  installPageBench,
  makeTinyClip,
  makeBenchFolder,
  median,
  printFigure,
  removeBenchFolder,
  sized,
  startProgram,
  stopProgram,
  valueLine,
  warmMediaCache,
} from "./window.mjs";

const rounds = benchRounds(5);
const withPlayback = process.argv.includes("--with-playback");
const rowsFlag = process.argv.indexOf("--rows");
const bigGameRows = sized(rowsFlag >= 0 ? Number(process.argv[rowsFlag + 1]) : 5_000, 200);
if (!Number.isInteger(bigGameRows) || bigGameRows < 10) throw new Error(`--rows wants a whole number of at least 10, not ${process.argv[rowsFlag + 1]}`);
const smallGameRows = sized(2_000, 100);
// What "Search rows" holds after each keystroke: typed, then taken back with Backspace. The
// letters are found only in breakdown values ("Run", "Under", "Counter", "Outside Zone"...), so
// each step changes the shown rows (checked below against the breakdown itself).
const searchSteps = ["u", "un", "und", "un", "u", ""];

// ---- the film -----------------------------------------------------------------------------

const columns = ["PLAY #", "ODK", "DN", "DIST", "YARD LN", "HASH", "PLAY TYPE", "RESULT", "GN/LS", "OFF FORM", "OFF PLAY", "DEF FRONT", "COVERAGE", "QTR", "SERIES"];
const formations = ["Trips Right", "Trips Left", "Doubles", "Empty", "I Form", "Pistol"];
const plays = ["Power", "Counter", "Inside Zone", "Outside Zone", "Mesh", "Smash", "Flood", "Screen", "Draw"];
const fronts = ["Bear", "Over", "Under", "Tite", "Odd"];
const coverages = ["Cover 1", "Cover 2", "Cover 3", "Quarters", "Man"];

/** The 15 values of each of `count` plays, the same for every run. */
function breakdownValues(count) {
  const rows = [];
  for (let play = 1; play <= count; play += 1) {
    const odk = play % 10 === 0 ? "K" : play % 3 === 0 ? "D" : "O";
    const pass = play % 2 === 0;
    rows.push(
      [
        play,
        odk,
        (play % 4) + 1,
        (play * 7) % 15 + 1,
        ((play * 13) % 99) - 49,
        ["L", "M", "R"][play % 3],
        pass ? "Pass" : "Run",
        pass ? (play % 5 === 0 ? "Incomplete" : "Complete") : "Rush",
        ((play * 11) % 25) - 5,
        formations[play % formations.length],
        `${plays[play % plays.length]} ${play % 50}`,
        fronts[play % fronts.length],
        coverages[play % coverages.length],
        Math.min(4, Math.floor((play - 1) / (count / 4)) + 1),
        Math.floor(play / 6) + 1,
      ].map(String),
    );
  }
  return rows;
}

/** A breakdown CSV of `count` plays with the 15 columns above. */
function breakdownCsv(count) {
  return `${[columns.join(","), ...breakdownValues(count).map((values) => values.join(","))].join("\n")}\n`;
}

/**
 * The status line after each search step: the rows whose breakdown values hold the text (the
 * letters of the steps are in no clip name and no row status). Two steps in a row showing the
 * same count would time nothing, so that is an error of the benchmark itself.
 */
function searchStatuses(count) {
  const texts = breakdownValues(count).map((values) => values.join(" ").toLowerCase());
  const counts = searchSteps.map((step) => (step === "" ? count : texts.filter((text) => text.includes(step)).length));
  counts.forEach((shown, index) => {
    const before = index === 0 ? count : counts[index - 1];
    if (shown === before) throw new Error(`search step "${searchSteps[index]}" would leave ${shown} rows shown as before: pick other search steps`);
  });
  return counts.map((shown) => (shown === count ? `${count} clips` : `${shown} of ${count} clips`));
}

function buildGame(root, name, count, clip) {
  const folder = join(root, "2024", name);
  mkdirSync(folder, { recursive: true });
  for (let number = 1; number <= count; number += 1) {
    linkSync(clip, join(folder, `Wide - Clip ${String(number).padStart(4, "0")}.mp4`));
  }
  writeFileSync(join(folder, "breakdown.csv"), breakdownCsv(count));
  return folder;
}

// ---- in the page ----------------------------------------------------------------------------

// Helpers every page script below starts with, over window.__velicBenchPage (bench/window.mjs:
// until/settle wait for a change and fail naming the figure; timed() takes the idle frame floor
// right before the action). `rowCounts` keeps every count of mounted rows seen.
const pageHelpers = `
  const { until, settle, twoFrames, timed, frameFloor } = window.__velicBenchPage;
  // Unless the run keeps playback on, the player is paused before each timed action (a row click
  // starts the chosen clip again), so the figures are the table's and not the video's. A new
  // selection (a click, an edit's move, a search that hides the selected row) loads its clip a
  // frame or two after it shows, at the latest 100 ms after; that load is waited out first, so
  // that it neither plays on nor lands in the next figure.
  const quiet = async () => {
    if (window.__benchWithPlayback) return;
    await new Promise((resolve) => setTimeout(resolve, 150));
    const playing = [...document.querySelectorAll("video")].filter((video) => !video.paused);
    if (playing.length === 0) return;
    for (const video of playing) video.pause();
    await twoFrames();
  };
  const table = () => document.querySelector('section[aria-label="Import review table"]');
  const mountedRows = () => [...(table()?.querySelectorAll("tbody tr.review-row") ?? [])];
  window.__benchRowCounts = window.__benchRowCounts ?? [];
  const countRows = () => window.__benchRowCounts.push(mountedRows().length);
  const status = () => (document.querySelector(".review-status-line")?.textContent ?? "").trim();
  // The clip the player's element holds: a new selection loads its clip a frame or two after the
  // selection is drawn, and the benchmark waits for that before it pauses the player again.
  const clipShown = () => document.querySelector("video")?.currentSrc ?? "";
  // The time right after the next frame has been drawn: a message posted from the frame's
  // animation callback runs once that frame's rendering is done.
  const drawn = () => new Promise((resolve) => requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve(performance.now());
    channel.port2.postMessage(0);
  }));`;

// Clicks a game in the sidebar and answers the time until the first frame that shows its table
// has been drawn, and the time from the start of the task that put the table's rows into the
// document until then: a chain of messages marks where every task of the page begins.
const openScript = `
  const [path, count, figure, done] = arguments;
  ${pageHelpers}
  (async () => {
    const entry = () => [...document.querySelectorAll('nav[aria-label="Library film folders"] button.library-game-button')]
      .find((element) => element.title.split("\\n")[0] === path);
    await until(() => entry() && !entry().disabled, figure, "the sidebar entry of " + path + " listed and enabled", 60000);
    const button = entry();
    let beat = performance.now();
    let running = true;
    const channel = new MessageChannel();
    channel.port1.onmessage = () => { beat = performance.now(); if (running) channel.port2.postMessage(0); };
    channel.port2.postMessage(0);
    let taskStart = null;
    let shown = null;
    // When the script that put the rows in had ended, and when the frame that draws them began.
    let rowsInEnded = null;
    let frameBegan = null;
    const rowsIn = () => status() === count + " clips" && mountedRows().length > 0;
    const watcher = new MutationObserver(() => {
      if (taskStart !== null || !rowsIn()) return;
      taskStart = beat;
      rowsInEnded = performance.now();
      requestAnimationFrame(() => { frameBegan = performance.now(); });
      shown = drawn();
    });
    watcher.observe(document, { subtree: true, childList: true, characterData: true });
    const begin = performance.now();
    button.click();
    await until(rowsIn, figure, "the table of " + count + " clips", 60000);
    running = false;
    watcher.disconnect();
    const painted = await (shown ?? drawn());
    countRows();
    // The page marks the steps of the opening (velic-open:<step>); each is taken from the click.
    const steps = Object.fromEntries(performance.getEntriesByType("mark")
      .filter((mark) => mark.name.startsWith("velic-open:"))
      .map((mark) => [mark.name.slice("velic-open:".length), mark.startTime - begin]));
    if (rowsInEnded !== null) steps["rows put in, script ended"] = rowsInEnded - begin;
    if (frameBegan !== null) steps["frame began"] = frameBegan - begin;
    done({ open: painted - begin, firstRender: painted - (taskStart ?? begin), rowsIn: (taskStart ?? begin) - begin, steps });
  })().catch((error) => done({ error: String(error && error.message || error) }));`;

// Search steps, quick filter clicks, scrolling, row clicks and favourite toggles on the open game.
const browseScript = `
  const [steps, statuses, figureNames, done] = arguments;
  ${pageHelpers}
  (async () => {
    const figures = { search: [], searchFloor: [], filter: [], filterFloor: [], rowClick: [], rowClickFloor: [], favorite: [], favoriteFloor: [] };
    const keep = (key, result) => { figures[key].push(result.ms); figures[key + "Floor"].push(result.floor); countRows(); };

    // "Search rows": each step until the status line counts the rows of the new search.
    const search = document.querySelector('input[aria-label="Search rows"]');
    if (!search) throw new Error(figureNames.search + ": no Search rows field");
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
    for (let index = 0; index < steps.length; index += 1) {
      await quiet();
      keep("search", await timed(figureNames.search, () => {
        setter.call(search, steps[index]);
        search.dispatchEvent(new Event("input", { bubbles: true }));
      }, () => status() === statuses[index], 'the table showing "' + statuses[index] + '" for "' + steps[index] + '" (it shows "' + status() + '")'));
    }

    // The ODK column's quick filter: Offense on, then off again, twice.
    const summary = [...document.querySelectorAll(".column-filter summary")].find((element) => element.title === "Filter ODK");
    if (!summary) throw new Error(figureNames.filter + ": no quick filter on ODK");
    summary.click();
    await twoFrames();
    // The open menu's panel is drawn over the page, apart from its header: the summary names it.
    const panel = summary.getAttribute("aria-controls") ? document.getElementById(summary.getAttribute("aria-controls")) : null;
    const offense = [...(panel?.querySelectorAll("label") ?? [])].find((label) => label.textContent.trim() === "Offense")?.querySelector("input");
    if (!offense) throw new Error(figureNames.filter + ": no Offense choice in the ODK filter");
    for (let index = 0; index < 4; index += 1) {
      await quiet();
      const before = status();
      keep("filter", await timed(figureNames.filter, () => offense.click(), () => status() !== before, "a new row count after the quick filter click (it stays " + before + ")"));
    }
    summary.click();
    await twoFrames();

    // Scrolling at 3,000 px/s for 3 s; every frame's length and the mounted rows at each frame.
    const section = table();
    section.scrollTop = 0;
    await quiet();
    await twoFrames();
    // The idle frame: half the idle page's two-frame floor, taken right before the scrolling.
    figures.scrollFloor = (await frameFloor(figureNames.scroll)) / 2;
    const frames = [];
    await new Promise((resolve) => {
      let start = null;
      let last = null;
      const step = (time) => {
        if (start === null) start = time;
        if (last !== null) frames.push(time - last);
        last = time;
        countRows();
        if (time - start >= 3000) return resolve();
        section.scrollTop = Math.round(((time - start) / 1000) * 3000);
        requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    });
    if (frames.length < 2 || section.scrollTop === 0) throw new Error(figureNames.scroll + ": the table never scrolled (" + frames.length + " frames, scrollTop " + section.scrollTop + ")");
    // The rows where the scrolling ended are on screen (not blank space between mounted rows).
    await until(() => {
      const box = section.getBoundingClientRect();
      const first = Math.floor(section.scrollTop / 31);
      return mountedRows().some((row) => {
        const r = row.getBoundingClientRect();
        return r.bottom > box.top && r.top < box.bottom && Number(row.getAttribute("aria-rowindex")) - 2 >= first - 2;
      });
    }, figureNames.scroll, "the rows at the scrolled-to place mounted in view");
    figures.frames = frames;
    figures.scrolled = section.scrollTop;
    await twoFrames();

    // Row clicks (the "Play #" cell) and favourite toggles on rows in view.
    // The n-th row wholly in view below the sticky header (cycling when the view holds fewer).
    const inView = (index) => {
      const box = section.getBoundingClientRect();
      const header = section.querySelector("thead").getBoundingClientRect().height;
      const rows = mountedRows().filter((row) => { const r = row.getBoundingClientRect(); return r.top >= box.top + header && r.bottom <= box.bottom; });
      if (rows.length === 0) throw new Error("no row in view: the table is " + Math.round(box.height) + " px high, " + mountedRows().length + " rows mounted");
      return rows[index % rows.length];
    };
    for (let index = 0; index < 5; index += 1) {
      await quiet();
      const row = inView(index + 1);
      const wasSelected = row.getAttribute("aria-current") === "true";
      const clip = clipShown();
      keep("rowClick", await timed(figureNames.rowClick, () => row.children[3].click(), () => row.getAttribute("aria-current") === "true", "the clicked row shown selected"));
      // The clicked row's clip is loaded before the next action pauses the player.
      if (!wasSelected) await until(() => clipShown() !== clip, figureNames.rowClick, () => "the clicked row's clip loaded (the player still holds " + clipShown() + ")", 20000);
    }
    for (let index = 0; index < 5; index += 1) {
      await quiet();
      const star = inView(index + 1).querySelector("button.table-favorite-toggle");
      const was = star.getAttribute("aria-pressed");
      keep("favorite", await timed(figureNames.favorite, () => star.click(), () => star.isConnected && star.getAttribute("aria-pressed") !== was, "the star's state flipped from " + was));
    }
    done(figures);
  })().catch((error) => done({ error: String(error && error.message || error) }));`;

// Edit Data mode: a value typed into a row's OFF PLAY editor and Enter; the time until the cell
// shows the edit, and from the answer of the write until the next row's editor has the focus.
const editScript = `
  const [edits, figureNames, done] = arguments;
  ${pageHelpers}
  (async () => {
    const figures = { edit: [], editFloor: [], nextEditor: [], enterToNext: [], enterToAnswer: [] };
    // The time of the latest reply from the native side (the write's answer comes last before the move).
    if (!window.__benchBridge) {
      const page = window.__velicBridge;
      window.__benchBridge = { lastReply: 0 };
      window.__velicBridge = {
        receive(text) {
          window.__benchBridge.lastReply = performance.now();
          page.receive(text);
        },
      };
    }
    const toggle = document.querySelector('button[aria-label="Turn on Edit Data mode"]');
    if (!toggle) throw new Error(figureNames.edit + ": no Edit Data button");
    toggle.click();
    await twoFrames();
    const headers = [...table().querySelectorAll("thead th")].map((th) => th.textContent.trim());
    const column = headers.findIndex((text) => text.startsWith("OFF PLAY"));
    if (column < 0) throw new Error(figureNames.edit + ": OFF PLAY is not shown: " + headers.join(", "));
    // From the top of the table: the scrolling above may have left the view at its last rows, and
    // Enter on the last row keeps its editor there (nothing wraps), which would time nothing.
    const section = table();
    section.scrollTop = 0;
    await twoFrames();
    const box = section.getBoundingClientRect();
    const header = section.querySelector("thead").getBoundingClientRect().height;
    const first = mountedRows().find((row) => row.getBoundingClientRect().top >= box.top + header);
    if (!first) throw new Error(figureNames.edit + ": no row in view");
    const rowCount = Number(section.querySelector("table").getAttribute("aria-rowcount")) - 1;
    if (Number(first.getAttribute("aria-rowindex")) - 1 + edits > rowCount) throw new Error(figureNames.edit + ": fewer than " + (edits + 1) + " rows from the first row in view");
    first.children[column].querySelector(".editable-cell-value").click();
    const editorOf = (row) => row?.querySelector("input.inline-cell-editor");
    await settle(() => document.activeElement === editorOf(first), figureNames.edit, "the first editor focused");
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
    let row = first;
    for (let index = 0; index < edits; index += 1) {
      // The row and its editor are looked up again at every use: the table may draw them anew.
      const rowIndex = Number(row.getAttribute("aria-rowindex"));
      const rowNow = () => table().querySelector('tr.review-row[aria-rowindex="' + rowIndex + '"]');
      const editorNow = () => editorOf(rowNow());
      const cell = () => rowNow()?.children[column];
      const nextRow = () => table().querySelector('tr.review-row[aria-rowindex="' + (rowIndex + 1) + '"]');
      const value = "Bench " + index;
      await until(() => document.activeElement === editorNow(), figureNames.edit, "the editor of row " + rowIndex + " focused");
      setter.call(editorNow(), value);
      editorNow().dispatchEvent(new Event("input", { bubbles: true }));
      await until(() => editorNow()?.value === value, figureNames.edit, "the editor of row " + rowIndex + " holding " + value);
      await quiet();
      const floor = await frameFloor(figureNames.edit);
      let answered = 0;
      const clipAtEnter = clipShown();
      const begin = performance.now();
      window.__benchBridge.lastReply = 0;
      window.__benchEnterTaken = !editorNow().dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));
      const moved = settle(() => {
        const next = editorOf(nextRow());
        if (!next || document.activeElement !== next) return false;
        answered = window.__benchBridge.lastReply;
        return true;
      }, figureNames.nextEditor, "the next row's editor focused", 20000);
      const shown = await settle(
        () => Boolean(cell() && !cell().classList.contains("editing") && cell().textContent.includes(value)),
        figureNames.edit,
        () => "the edited cell showing " + value + " (it shows '" + (cell()?.textContent ?? "no cell") + "', Enter " + (window.__benchEnterTaken ? "taken" : "not taken") + ")",
        20000,
      );
      const result = { ms: shown - begin, floor };
      const movedAt = await moved;
      // The next row's clip is loaded (the player may start it a frame or two after the move):
      // the next edit starts only once it has been, so that its pause finds it.
      await until(() => clipShown() !== clipAtEnter, figureNames.edit, () => "the next row's clip loaded (the player still holds " + clipShown() + ")", 20000);
      countRows();
      figures.edit.push(result.ms);
      figures.editFloor.push(result.floor);
      figures.enterToNext.push(movedAt - begin);
      if (answered === 0) throw new Error(figureNames.nextEditor + ": the write never answered");
      figures.nextEditor.push(movedAt - answered);
      figures.enterToAnswer.push(answered - begin);
      row = nextRow();
    }
    done(figures);
  })().catch((error) => done({ error: String(error && error.message || error) }));`;

async function inPage(app, script, ...args) {
  const result = await app.driver.executeAsyncScript(script, ...args);
  if (result?.error) throw new Error(result.error);
  return result;
}

// ---- runs -------------------------------------------------------------------------------------

function percentile(values, fraction) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(fraction * sorted.length) - 1)];
}

const figureNames = {
  search: "keystroke in Search rows to the table showing the new search",
  filter: "quick filter click to the table repainted",
  scroll: "scrolling at 3,000 px/s for 3 s",
  rowClick: "row click to the row shown selected",
  favorite: "favourite toggle to the star flipped",
  edit: "cell edit (Enter) to the edited cell shown",
  nextEditor: "Enter to the next editor focused, after the write answers",
};

const folder = makeBenchFolder("velic-review-bench-");
const filmFolder = makeBenchFolder("velic-review-film-", filmTreeBase());
try {
  const clip = makeTinyClip(join(filmFolder, "clip.mp4"));
  const root = join(filmFolder, "Film");
  const bigGame = buildGame(root, "Week 1 vs Larkfen", bigGameRows, clip);
  const smallGame = buildGame(root, "Week 2 vs Tarvel", smallGameRows, clip);

  // Each round starts from a copy of a home that has played one clip, as on a computer that has
  // played film before.
  const template = join(folder, "home-template");
  const warming = await startProgram("app", { home: template });
  try {
    await warmMediaCache(warming, clip);
  } finally {
    await stopProgram(warming);
  }

  const statuses = { big: searchStatuses(bigGameRows) };
  const runs = [];
  for (let round = 0; round < rounds; round += 1) {
    const home = join(folder, `home-${round}`);
    cpSync(template, home, { recursive: true });
    const app = await startWithLibrary({ libraryRoots: [root] }, { home });
    try {
      await app.driver.manage().setTimeouts({ script: 300_000 });
      await installPageBench(app);
      await app.driver.executeScript("window.__benchWithPlayback = arguments[0];", withPlayback);
      const big = await inPage(app, openScript, bigGame, bigGameRows, `sidebar click to the ${bigGameRows}-row table drawn`);
      const browse = await inPage(app, browseScript, searchSteps, statuses.big, figureNames);
      const edit = await inPage(app, editScript, 5, figureNames);
      const small = await inPage(app, openScript, smallGame, smallGameRows, `sidebar click to the ${smallGameRows}-row table drawn`);
      const again = await inPage(app, openScript, bigGame, bigGameRows, `sidebar click to the ${bigGameRows}-row table drawn again`);
      const rowCounts = await app.driver.executeScript("return window.__benchRowCounts");
      runs.push({ big, small, again, browse, edit, mostRows: Math.max(...rowCounts) });
      if (process.env.BENCH_VERBOSE) console.log(JSON.stringify({ round, big, small, again, browse: { ...browse, frames: undefined }, edit, mostRows: Math.max(...rowCounts) }));
    } finally {
      await app.quit();
    }
  }

  const per = (pick) => runs.map(pick);
  const vs = (label, key, target, from = "browse") =>
    printFigure(() =>
      comparisonLine(`${label} (median per run)`, "ms", per((run) => median(run[from][key])), per((run) => median(run[from][`${key}Floor`])), { digits: 1, target }),
    );
  const value = (label, unit, values, target, digits = 1) => printFigure(() => valueLine(label, unit, values, { digits, target }));
  console.log(`games: ${bigGameRows} and ${smallGameRows} clip files with a breakdown of as many rows × ${columns.length} columns`);
  console.log(withPlayback ? "the player plays on during the interactions" : "the player is paused before each timed interaction (--with-playback keeps it playing)");
  value(`sidebar click to the ${bigGameRows}-row table drawn`, "ms", per((run) => run.big.open), "< 1500 ms", 0);
  value(`sidebar click to the ${smallGameRows}-row table drawn`, "ms", per((run) => run.small.open), null, 0);
  printFigure(() =>
    comparisonLine(
      `first open of the ${bigGameRows}-row game against its second open in the same run`,
      "ms",
      per((run) => run.big.open),
      per((run) => run.again.open),
      { target: "≤ 1.3" },
    ),
  );
  value(`table first render, ${bigGameRows} rows (from the start of the task that puts the rows in to the first frame drawn with them)`, "ms", per((run) => run.big.firstRender), "< 150 ms");
  value(`table first render, ${smallGameRows} rows`, "ms", per((run) => run.small.firstRender), "< 100 ms");
  value("most review rows in the DOM at any check", "rows", per((run) => run.mostRows), "never > 120", 0);
  vs(`${figureNames.search} (steps ${searchSteps.map((step) => `"${step}"`).join(", ")})`, "search", "< 50 ms");
  vs(figureNames.filter, "filter", "< 50 ms");
  const idleFrame = per((run) => run.browse.scrollFloor);
  printFigure(() =>
    comparisonLine(`${figureNames.scroll}: median frame against the idle frame`, "ms", per((run) => median(run.browse.frames)), idleFrame, { digits: 1, target: "≤ 1.5" }),
  );
  printFigure(() =>
    comparisonLine(`${figureNames.scroll}: 95th percentile frame against the idle frame`, "ms", per((run) => percentile(run.browse.frames, 0.95)), idleFrame, {
      digits: 1,
      target: "≤ 3",
    }),
  );
  vs(figureNames.rowClick, "rowClick", "< 30 ms");
  vs(figureNames.favorite, "favorite", "< 30 ms");
  vs(figureNames.edit, "edit", "< 30 ms", "edit");
  value(`${figureNames.nextEditor} (median per run)`, "ms", per((run) => median(run.edit.nextEditor)), "< 50 ms");
  value("Enter to the next editor focused, the whole time with the write (median per run)", "ms", per((run) => median(run.edit.enterToNext)), null);
  // The edit is shown only once its write has answered: this part of the figures above is the
  // write's own (the save's round trips to the native side, and the frames drawn meanwhile).
  value("Enter to the write's answer (median per run)", "ms", per((run) => median(run.edit.enterToAnswer)), null);
  console.log("reference: the window's frame floor on the idle page right before each interaction (median of five two-frame waits)");
  // Where an opening's time goes: the page's marks of its steps, then the task that put the rows
  // into the document and the first frame drawn with them, each from the click.
  const timeline = (label, pick) => {
    const names = [...new Set(runs.flatMap((run) => Object.keys(pick(run).steps ?? {})))];
    const points = [...names.map((name) => [name, (run) => pick(run).steps?.[name]]), ["rows put in", (run) => pick(run).rowsIn], ["drawn", (run) => pick(run).open]];
    const parts = points
      .map(([name, at]) => [name, runs.map(at).filter((value) => Number.isFinite(value))])
      .filter(([, values]) => values.length > 0)
      .sort(([, a], [, b]) => median(a) - median(b))
      .map(([name, values]) => `${name} ${median(values).toFixed(0)}`);
    console.log(`timeline of the ${label} (ms from the click, medians of ${runs.length} runs): ${parts.join(", ")}`);
  };
  timeline(`first open of the ${bigGameRows}-row game`, (run) => run.big);
  timeline(`second open of the ${bigGameRows}-row game`, (run) => run.again);
  timeline(`open of the ${smallGameRows}-row game`, (run) => run.small);
  finishFigures();
} finally {
  removeBenchFolder(folder);
  removeBenchFolder(filmFolder);
}
