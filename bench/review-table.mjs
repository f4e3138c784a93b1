// Review table benchmark, in the real window (not a test). A library of two games, one of 5,000
// and one of 2,000 clip files (hard links to one tiny 30-second clip made with FFmpeg, long enough
// that playback never moves on to the next row during a run), each with a breakdown CSV of as
// many rows and 15 football columns, stored as the library the way the page stores it. Opening a
// game starts its first clip; the player is paused before each timed interaction (a playing
// video costs the window frames of its own, see --with-playback). Figures, per run (a fresh program each run; two animation frames after each action,
// so every time ends with the change painted):
//  - open: a click on the 5,000-clip game in the sidebar until its table is painted (< 1.5 s);
//  - first render: from the start of the task that draws the table until it is painted, for the
//    5,000-row game (< 150 ms) and the 2,000-row game (< 100 ms);
//  - rows in the DOM: the most review rows mounted at any check, scrolling included (never > 120);
//  - a keystroke in "Search rows" and a quick filter click until the table is repainted (< 50 ms);
//  - scrolling the table at 3,000 px/s for 3 s: the median and 95th percentile frame
//    (< 16.7 ms and < 33 ms);
//  - a row click, a favourite toggle and a cell edit (Enter in its editor) until the change is on
//    screen (< 30 ms); Enter until the next row's editor has the focus, counted from the answer
//    of the write (< 50 ms).
// Reference for the interactions, in the same run: a click on the status line, which changes
// nothing, and two animation frames (the window's frame floor). Medians (range) over the runs.
// Everything is written under temporary folders (the film outside the home folder and without a
// folder name the scan skips) that are removed at the end.
//
//   node bench/review-table.mjs [--rounds N] [--with-playback]
//   (--rounds: default 5, or BENCH_ROUNDS; --rounds 1 is the quick look; --with-playback keeps the
//   player playing during the interactions, as a coach working beside the video would)
import { spawnSync } from "node:child_process";
import { cpSync, linkSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startWithLibrary } from "../e2e/pageHelpers.mjs";
import { comparisonLine, filmTreeBase, makeBenchFolder, median, removeBenchFolder, startProgram, stopProgram, warmMediaCache } from "./window.mjs";

function roundsWanted() {
  const flag = process.argv.indexOf("--rounds");
  const value = flag >= 0 ? process.argv[flag + 1] : process.env.BENCH_ROUNDS;
  const rounds = Number(value ?? 5);
  if (!Number.isInteger(rounds) || rounds < 1) throw new Error(`--rounds wants a whole number above 0, not ${value}`);
  return rounds;
}

const rounds = roundsWanted();
const withPlayback = process.argv.includes("--with-playback");
const bigGameRows = 5_000;
const smallGameRows = 2_000;
const keystrokes = "power";

// ---- the film -----------------------------------------------------------------------------

function makeTinyClip(path) {
  const result = spawnSync(
    "ffmpeg",
    ["-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=10:duration=30",
      "-c:v", "libx264", "-pix_fmt", "yuv420p", path],
    { encoding: "utf8" },
  );
  if (result.status !== 0) throw new Error(`ffmpeg failed: ${result.stderr}`);
  return path;
}

const columns = ["PLAY #", "ODK", "DN", "DIST", "YARD LN", "HASH", "PLAY TYPE", "RESULT", "GN/LS", "OFF FORM", "OFF PLAY", "DEF FRONT", "COVERAGE", "QTR", "SERIES"];
const formations = ["Trips Right", "Trips Left", "Doubles", "Empty", "I Form", "Pistol"];
const plays = ["Power", "Counter", "Inside Zone", "Outside Zone", "Mesh", "Smash", "Flood", "Screen", "Draw"];
const fronts = ["Bear", "Over", "Under", "Tite", "Odd"];
const coverages = ["Cover 1", "Cover 2", "Cover 3", "Quarters", "Man"];

/** A breakdown CSV of `count` plays with the 15 columns above, the same for every run. */
function breakdownCsv(count) {
  const lines = [columns.join(",")];
  for (let play = 1; play <= count; play += 1) {
    const odk = play % 10 === 0 ? "K" : play % 3 === 0 ? "D" : "O";
    const pass = play % 2 === 0;
    lines.push(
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
      ].join(","),
    );
  }
  return `${lines.join("\n")}\n`;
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

// Helpers every page script below starts with. `settle(test)` resolves once test() holds (checked
// at once, on every change of the document and focus, and every 50 ms), then waits two animation
// frames and answers the time of the second. `rowCounts` keeps every count of mounted rows seen.
const pageHelpers = `
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now())));
  const twoFrames = async () => { await frame(); return frame(); };
  const until = (test, limit = 60000, what = "a change") => new Promise((resolve, reject) => {
    if (test()) return resolve(performance.now());
    const begin = performance.now();
    let timer = 0;
    const observer = new MutationObserver(() => check());
    const stop = () => { observer.disconnect(); clearInterval(timer); document.removeEventListener("focusin", check, true); };
    function check() {
      if (test()) { stop(); resolve(performance.now()); }
      else if (performance.now() - begin > limit) { stop(); reject(new Error("never saw " + what)); }
    }
    observer.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
    document.addEventListener("focusin", check, true);
    timer = setInterval(check, 50);
  });
  const settle = async (test, limit, what) => { await until(test, limit, what); return twoFrames(); };
  // Unless the run keeps playback on, the player is paused before each timed action (a row click
  // starts the chosen clip again), so the figures are the table's and not the video's.
  const quiet = async () => {
    if (window.__benchWithPlayback) return;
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
  const floorPress = async () => {
    await quiet();
    const begin = performance.now();
    document.querySelector(".review-status-line").click();
    return (await twoFrames()) - begin;
  };`;

// Clicks a game in the sidebar and answers the time until its table is painted, and the time from
// the start of the task that put the table's rows into the document until then: a chain of
// messages marks where every task of the page begins.
const openScript = `
  const [path, count, done] = arguments;
  ${pageHelpers}
  (async () => {
    const entry = () => [...document.querySelectorAll('nav[aria-label="Library film folders"] button.library-game-button')]
      .find((element) => element.title.split("\\n")[0] === path);
    await until(() => entry() && !entry().disabled, 60000, "the sidebar entry of " + path + " listed and enabled");
    const button = entry();
    let beat = performance.now();
    let running = true;
    const channel = new MessageChannel();
    channel.port1.onmessage = () => { beat = performance.now(); if (running) channel.port2.postMessage(0); };
    channel.port2.postMessage(0);
    let taskStart = null;
    const rowsIn = () => status() === count + " clips" && mountedRows().length > 0;
    const watcher = new MutationObserver(() => { if (taskStart === null && rowsIn()) taskStart = beat; });
    watcher.observe(document, { subtree: true, childList: true, characterData: true });
    const begin = performance.now();
    button.click();
    const painted = await settle(rowsIn, 60000, "the table of " + count + " clips");
    running = false;
    watcher.disconnect();
    countRows();
    done({ open: painted - begin, firstRender: painted - (taskStart ?? begin) });
  })().catch((error) => done({ error: String(error && error.message || error) }));`;

// Search keystrokes, quick filter clicks, scrolling, row clicks and favourite toggles on the open game.
const browseScript = `
  const [letters, done] = arguments;
  ${pageHelpers}
  (async () => {
    const figures = { floor: [], search: [], filter: [], rowClick: [], favorite: [] };
    for (let index = 0; index < 5; index += 1) figures.floor.push(await floorPress());

    // "Search rows": one letter at a time, then cleared.
    const search = document.querySelector('input[aria-label="Search rows"]');
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
    const type = async (text) => {
      await quiet();
      const before = status();
      const begin = performance.now();
      setter.call(search, text);
      search.dispatchEvent(new Event("input", { bubbles: true }));
      const painted = await twoFrames();
      countRows();
      return { ms: painted - begin, changed: status() !== before };
    };
    for (let index = 1; index <= letters.length; index += 1) figures.search.push((await type(letters.slice(0, index))).ms);
    if (status().indexOf(" of ") < 0) throw new Error("the search left every row shown: " + status());
    await type("");

    // The ODK column's quick filter: Offense on, then off again, twice.
    const summary = [...document.querySelectorAll(".column-filter summary")].find((element) => element.title === "Filter ODK");
    if (!summary) throw new Error("no quick filter on ODK");
    summary.click();
    await twoFrames();
    const offense = [...summary.parentElement.querySelectorAll(".column-filter-menu label")].find((label) => label.textContent.trim() === "Offense").querySelector("input");
    for (let index = 0; index < 4; index += 1) {
      await quiet();
      const before = status();
      const begin = performance.now();
      offense.click();
      const painted = await settle(() => status() !== before, 10000, "the quick filter applied");
      countRows();
      figures.filter.push(painted - begin);
    }
    summary.click();
    await twoFrames();

    // Scrolling at 3,000 px/s for 3 s; every frame's length and the mounted rows at each frame.
    const section = table();
    section.scrollTop = 0;
    await quiet();
    await twoFrames();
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
      const begin = performance.now();
      row.children[3].click();
      const painted = await settle(() => row.getAttribute("aria-current") === "true", 10000, "the row selected");
      countRows();
      figures.rowClick.push(painted - begin);
    }
    for (let index = 0; index < 5; index += 1) {
      await quiet();
      const star = inView(index + 1).querySelector("button.table-favorite-toggle");
      const was = star.getAttribute("aria-pressed");
      const begin = performance.now();
      star.click();
      const painted = await settle(() => star.isConnected && star.getAttribute("aria-pressed") !== was, 10000, "the star toggled");
      countRows();
      figures.favorite.push(painted - begin);
    }
    done(figures);
  })().catch((error) => done({ error: String(error && error.message || error) }));`;

// Edit Data mode: a value typed into a row's OFF PLAY editor and Enter; the time until the cell
// shows the edit, and from the answer of the write until the next row's editor has the focus.
const editScript = `
  const [edits, done] = arguments;
  ${pageHelpers}
  (async () => {
    const figures = { edit: [], nextEditor: [], enterToNext: [] };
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
    if (!toggle) throw new Error("no Edit Data button");
    toggle.click();
    await twoFrames();
    const headers = [...table().querySelectorAll("thead th")].map((th) => th.textContent.trim());
    const column = headers.findIndex((text) => text.startsWith("OFF PLAY"));
    if (column < 0) throw new Error("OFF PLAY is not shown: " + headers.join(", "));
    const section = table();
    const box = section.getBoundingClientRect();
    const header = section.querySelector("thead").getBoundingClientRect().height;
    const first = mountedRows().find((row) => row.getBoundingClientRect().top >= box.top + header);
    first.children[column].querySelector(".editable-cell-value").click();
    const editorOf = (row) => row?.querySelector("input.inline-cell-editor");
    await settle(() => document.activeElement === editorOf(first), 10000, "the first editor");
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
    let row = first;
    for (let index = 0; index < edits; index += 1) {
      const editor = editorOf(row);
      const rowIndex = Number(row.getAttribute("aria-rowindex"));
      setter.call(editor, "Bench " + index);
      editor.dispatchEvent(new Event("input", { bubbles: true }));
      await quiet();
      await twoFrames();
      const cell = row.children[column];
      const nextRow = () => table().querySelector('tr.review-row[aria-rowindex="' + (rowIndex + 1) + '"]');
      const begin = performance.now();
      window.__benchBridge.lastReply = 0;
      editor.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));
      const shown = settle(() => cell.classList.contains("locally-edited"), 10000, "the edited cell");
      let answered = 0;
      const moved = settle(() => {
        const next = editorOf(nextRow());
        if (!next || document.activeElement !== next) return false;
        answered = window.__benchBridge.lastReply;
        return true;
      }, 10000, "the next editor");
      const shownAt = await shown;
      const movedAt = await moved;
      countRows();
      figures.edit.push(shownAt - begin);
      figures.enterToNext.push(movedAt - begin);
      if (answered === 0) throw new Error("the write never answered");
      figures.nextEditor.push(movedAt - answered);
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

function line(label, values, target, unit = "ms", digits = 1) {
  const range = `${Math.min(...values).toFixed(digits)}–${Math.max(...values).toFixed(digits)}`;
  console.log(`${label}: ${median(values).toFixed(digits)} ${unit} (${range}), target ${target} (median (range) of ${values.length} runs)`);
}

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

  const runs = [];
  for (let round = 0; round < rounds; round += 1) {
    const home = join(folder, `home-${round}`);
    cpSync(template, home, { recursive: true });
    const app = await startWithLibrary({ libraryRoots: [root] }, { home });
    try {
      await app.driver.manage().setTimeouts({ script: 300_000 });
      await app.driver.executeScript("window.__benchWithPlayback = arguments[0];", withPlayback);
      const big = await inPage(app, openScript, bigGame, bigGameRows);
      const browse = await inPage(app, browseScript, keystrokes);
      const edit = await inPage(app, editScript, 5);
      const small = await inPage(app, openScript, smallGame, smallGameRows);
      const rowCounts = await app.driver.executeScript("return window.__benchRowCounts");
      runs.push({ big, small, browse, edit, mostRows: Math.max(...rowCounts) });
      if (process.env.BENCH_VERBOSE) console.log(JSON.stringify({ round, big, small, edit, mostRows: Math.max(...rowCounts) }));
    } finally {
      await app.quit();
    }
  }

  const per = (pick) => runs.map(pick);
  const floor = per((run) => median(run.browse.floor));
  console.log(`games: ${bigGameRows} and ${smallGameRows} clip files with a breakdown of as many rows × ${columns.length} columns`);
  console.log(withPlayback ? "the player plays on during the interactions" : "the player is paused before each timed interaction (--with-playback keeps it playing)");
  line(`sidebar click to the ${bigGameRows}-row table painted`, per((run) => run.big.open), "< 1500 ms", "ms", 0);
  line(`sidebar click to the ${smallGameRows}-row table painted`, per((run) => run.small.open), "none", "ms", 0);
  line(`table first render, ${bigGameRows} rows (from the start of the task that draws it to painted)`, per((run) => run.big.firstRender), "< 150 ms");
  line(`table first render, ${smallGameRows} rows`, per((run) => run.small.firstRender), "< 100 ms");
  line("most review rows in the DOM at any check", per((run) => run.mostRows), "never > 120", "rows", 0);
  console.log(comparisonLine("keystroke in Search rows to the table repainted (median per run)", "ms", per((run) => median(run.browse.search)), floor, { digits: 1, target: "< 50 ms" }));
  console.log(comparisonLine("quick filter click to the table repainted (median per run)", "ms", per((run) => median(run.browse.filter)), floor, { digits: 1, target: "< 50 ms" }));
  line("scrolling at 3,000 px/s for 3 s: median frame", per((run) => median(run.browse.frames)), "< 16.7 ms");
  line("scrolling at 3,000 px/s for 3 s: 95th percentile frame", per((run) => percentile(run.browse.frames, 0.95)), "< 33 ms");
  console.log(comparisonLine("row click to the row shown selected (median per run)", "ms", per((run) => median(run.browse.rowClick)), floor, { digits: 1, target: "< 30 ms" }));
  console.log(comparisonLine("favourite toggle to the star shown (median per run)", "ms", per((run) => median(run.browse.favorite)), floor, { digits: 1, target: "< 30 ms" }));
  console.log(comparisonLine("cell edit (Enter) to the edited cell shown (median per run)", "ms", per((run) => median(run.edit.edit)), floor, { digits: 1, target: "< 30 ms" }));
  line("Enter to the next editor focused, after the write answers (median per run)", per((run) => median(run.edit.nextEditor)), "< 50 ms");
  line("Enter to the next editor focused, the whole time with the write (median per run)", per((run) => median(run.edit.enterToNext)), "none");
  console.log("reference: a click on the status line, which changes nothing, and two animation frames (the window's frame floor)");
} finally {
  removeBenchFolder(folder);
  removeBenchFolder(filmFolder);
}
