// Add Game(s) benchmark, in the real window (not a test). A generated pick of 300 folders (season
// folders holding game folders of 20 clip files and one breakdown each) is picked through the
// automation dialog answer. Figures, per round:
//  - pick: the Add Game(s) click, on the idle page once start-up has settled (a coach spends
//    longer in the folder picker than the automation's answer takes), until the review holds
//    every card of the 300 folders (read, built, in the page); reference: the same 300 folders
//    listed with readdir from Node; and, without a reference, until two frames after that, so
//    that the window has drawn them;
//  - expand and type: a card opened until its Display Name field shows, then one key typed into
//    it until the card's title shows the new name, each and two frames later (in the page);
//    reference: the window's frame floor on the idle page right before each (bench/window.mjs);
//  - add: "Add 100 Ready Zizi" (100 cards left Ready, the rest excluded) until the sidebar lists
//    the games; reference: 100 small JSON files written from Node one after another;
//  - details save: Save Details until the sidebar's status says the details were saved;
//    reference: the frame floor taken right before;
//  - detection: detectMetadataFromPath over 10,000 generated paths under Node (the page's own
//    module, bundled); reference: the same paths split into segments.
// Targets (from the issues): pick < 0.5 s, expand/type < 50 ms, add < 5 s, details save < 300 ms,
// detection < 200 ms. Everything is written under temporary folders (the pick outside /tmp, whose
// name Add Game(s) skips: TMPDIR when it qualifies, else /dev/shm) that are removed at the end.
//
//   node bench/add-games.mjs     (BENCH_ROUNDS, default 3; BENCH_SMOKE=1: 8 + 10 folders, 500 paths, one round)
import { mkdirSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { pathToFileURL } from "node:url";
import { bundlePageCode } from "./page_code.mjs";
import {
  benchRounds,
  comparisonLine,
  finishFigures,
  frameFloor,
  installPageBench,
  makeBenchFolder,
  printFigure,
  removeBenchFolder,
  sized,
  startProgram,
  stopProgram,
  valueLine,
} from "./window.mjs";

const rounds = benchRounds(3);
const seasons = sized(10, 2);
const gamesPerSeason = sized(29, 4); // with the 10 season folders: 300 folders read
const clipsPerGame = sized(20, 3);
const addSeasons = sized(4, 2);
const addGamesPerSeason = sized(25, 5);
const addCount = addSeasons * addGamesPerSeason;
const detectionPaths = sized(10_000, 500);

function buildPick(base, seasonCount = seasons, gameCount = gamesPerSeason) {
  const folders = [];
  for (let season = 0; season < seasonCount; season += 1) {
    const seasonPath = join(base, `${2015 + season} Football`);
    folders.push(seasonPath);
    for (let game = 1; game <= gameCount; game += 1) {
      const gamePath = join(seasonPath, `${2015 + season}-09-${String((game % 28) + 1).padStart(2, "0")} vs Opponent ${game}`);
      folders.push(gamePath);
      mkdirSync(gamePath, { recursive: true });
      for (let clip = 1; clip <= clipsPerGame; clip += 1) {
        writeFileSync(join(gamePath, `Wide - Clip ${String(clip).padStart(3, "0")}.mp4`), "");
      }
      writeFileSync(join(gamePath, "breakdown.csv"), "Play #\n1\n");
    }
  }
  return folders;
}

function plainListing(folders) {
  const started = performance.now();
  for (const folder of folders) readdirSync(folder, { withFileTypes: true });
  return performance.now() - started;
}

// Runs `action` (a function body) after the idle frame floor, until `test` (an expression) holds
// and two frames later; answers {ms, floor} or {error} naming the figure.
const timedScript = (figure, action, test, what) => `
  const done = arguments[arguments.length - 1];
  window.__velicBenchPage.timed(${JSON.stringify(figure)}, () => { ${action} }, () => (${test}), ${JSON.stringify(what)})
    .then(done, (error) => done({ error: String(error && error.message || error) }));`;

async function timedInPage(app, script) {
  const result = await app.driver.executeAsyncScript(script);
  if (result.error) throw new Error(result.error);
  return result;
}

async function untilPage(app, script, limit = 60_000) {
  const deadline = Date.now() + limit;
  for (;;) {
    if (await app.driver.executeScript(script)) return;
    if (Date.now() > deadline) throw new Error(`never: ${script}`);
    await new Promise((wait) => setTimeout(wait, 5));
  }
}

// Add Game(s) proposes nothing under a folder named like "tmp": the pick lives elsewhere.
const skippedSegment = /^(tmp|temp|build|bundle|logs|vendor|dist|target|appdata|node_modules)$/i;
const pickBase = [process.env.TMPDIR, "/dev/shm"].find(
  (candidate) => candidate && !candidate.split("/").some((segment) => skippedSegment.test(segment)),
);
const folder = makeBenchFolder();
const pickFolder = makeBenchFolder("velic-add-games-bench-", pickBase);
try {
  const pickRoot = join(pickFolder, "Film");
  const folders = buildPick(pickRoot);
  const addRoot = join(pickFolder, "Film to add");
  buildPick(addRoot, addSeasons, addGamesPerSeason);
  const figures = { pick: [], pickDrawn: [], expand: [], type: [], add: [], save: [] };
  const reference = { pick: [], expand: [], type: [], add: [], save: [] };
  for (let round = 0; round < rounds; round += 1) {
    const program = await startProgram("app", { home: join(folder, `home-${round}`), dialogAnswers: [pickRoot, addRoot] });
    const { app } = program;
    try {
      await installPageBench(app);
      await app.driver.manage().setTimeouts({ script: 120_000 });
      await untilPage(app, `return document.querySelector('button[aria-label="Add film from a folder"]')`);
      await frameFloor(app, "the pick");
      // Clicked and watched from here, not timed inside the page: while a script of the page waits
      // for the cards, the pick itself took up to twice as long.
      let started = performance.now();
      await app.driver.executeScript(`document.querySelector('button[aria-label="Add film from a folder"]').click()`);
      await untilPage(app, `return document.querySelectorAll(".add-game-card").length === ${seasons * gamesPerSeason}`);
      figures.pick.push(performance.now() - started);
      await app.driver.executeAsyncScript(`const done = arguments[arguments.length - 1]; window.__velicBenchPage.twoFrames().then(() => done(null));`);
      figures.pickDrawn.push(performance.now() - started);
      reference.pick.push(plainListing(folders));

      const expanded = await timedInPage(
        app,
        timedScript(
          "expanding a card",
          `window.__benchCard = document.querySelectorAll(".add-game-card")[Math.min(5, document.querySelectorAll(".add-game-card").length - 1)];
          window.__benchCard.querySelector(".add-game-card-summary").click();`,
          `[...window.__benchCard.querySelectorAll("label")].some((label) => label.textContent.startsWith("Display Name"))`,
          "the card's Display Name field",
        ),
      );
      figures.expand.push(expanded.ms);
      reference.expand.push(expanded.floor);
      const typed = await timedInPage(
        app,
        timedScript(
          "one key in a card's Display Name",
          `const input = [...window.__benchCard.querySelectorAll("label")].find((label) => label.textContent.startsWith("Display Name")).querySelector("input");
          window.__benchName = input.value + "x";
          const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
          setter.call(input, window.__benchName);
          input.dispatchEvent(new Event("input", { bubbles: true }));`,
          `window.__benchCard.querySelector(".add-game-card-title")?.textContent.trim() === window.__benchName`,
          "the card's title showing the typed name",
        ),
      );
      figures.type.push(typed.ms);
      reference.type.push(typed.floor);

      // The add: a second pick of 100 ready game folders.
      await app.driver.executeScript(`[...document.querySelectorAll("button")].find((button) => button.textContent === "Cancel").click()`);
      await untilPage(app, `return !document.querySelector(".add-games-review-dialog")`);
      await app.driver.executeScript(`document.querySelector('button[aria-label="Add film from a folder"]').click()`);
      await untilPage(app, `return document.querySelectorAll(".add-game-card").length === ${addCount}`);
      started = performance.now();
      await app.driver.executeScript(
        `[...document.querySelectorAll("button")].find((button) => button.textContent === "Add ${addCount} Ready Zizi").click()`,
      );
      await untilPage(app, `return !document.querySelector(".add-games-review-dialog") && (document.querySelector(".library-status p")?.textContent ?? "").startsWith("Added ${addCount}")`);
      figures.add.push(performance.now() - started);
      const json = join(folder, `json-${round}`);
      mkdirSync(json);
      const writeStarted = performance.now();
      for (let index = 0; index < addCount; index += 1) writeFileSync(join(json, `${index}.json`), JSON.stringify({ version: 1, index }, null, 2));
      reference.add.push(performance.now() - writeStarted);

      await app.driver.executeScript(`document.querySelector('button[aria-label^="Edit details for"]').click()`);
      await untilPage(app, `return document.querySelector("#zizi-details-season")`);
      const select = await app.driver.executeScript(`
        const select = document.querySelector("#zizi-details-season");
        const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set;
        setter.call(select, "2020");
        select.dispatchEvent(new Event("change", { bubbles: true }));
        return select.value;`);
      if (select !== "2020") throw new Error(`details save: the season picker did not take 2020 (it shows ${select})`);
      const saved = await timedInPage(
        app,
        timedScript(
          "details save to the sidebar's new status",
          `[...document.querySelectorAll("button")].find((button) => button.textContent === "Save Details").click();`,
          `(document.querySelector(".library-status p")?.textContent ?? "").startsWith("Zizi details saved")`,
          "the status \"Zizi details saved\"",
        ),
      );
      figures.save.push(saved.ms);
      reference.save.push(saved.floor);
    } finally {
      await stopProgram(program);
    }
  }

  // Detection under Node, over the page's own module.
  const code = await bundlePageCode(folder, { "src/add-games/detection.ts": ["detectMetadataFromPath"] }, "detection-entry");
  const modulePath = join(folder, "detection.mjs");
  writeFileSync(modulePath, code);
  const { detectMetadataFromPath } = await import(pathToFileURL(modulePath).href);
  const paths = Array.from({ length: detectionPaths }, (_, index) => [
    `/media/coach/Film/${2010 + (index % 15)} Football/JV/${2010 + (index % 15)}-09-${String((index % 28) + 1).padStart(2, "0")} vs Opponent ${index} (neutral)`,
    [`${2010 + (index % 15)} Football`, "JV"],
  ]);
  const detection = [];
  const split = [];
  for (let round = 0; round < rounds; round += 1) {
    let started = performance.now();
    for (const [path, parents] of paths) detectMetadataFromPath(path, parents);
    detection.push(performance.now() - started);
    started = performance.now();
    for (const [path] of paths) path.split(/[\\/]+/).filter(Boolean);
    split.push(performance.now() - started);
  }

  const line = (label, ours, theirs, options) => printFigure(() => comparisonLine(label, "ms", ours, theirs, options));
  line(`pick of ${folders.length} folders to the review's cards (reference: readdir of the folders)`, figures.pick, reference.pick, { target: "< 500 ms" });
  printFigure(() => valueLine(`pick of ${folders.length} folders to the review's cards drawn (two frames later)`, "ms", figures.pickDrawn));
  line("expanding a card (reference: the idle frame floor)", figures.expand, reference.expand, { digits: 1, target: "< 50 ms" });
  line("one key in a card's Display Name (reference: the idle frame floor)", figures.type, reference.type, { digits: 1, target: "< 50 ms" });
  line(`adding ${addCount} ready cards to the sidebar listing (reference: ${addCount} JSON files written)`, figures.add, reference.add, { target: "< 5000 ms" });
  line("details save to the sidebar's new status (reference: the idle frame floor)", figures.save, reference.save, { digits: 1, target: "< 300 ms" });
  line(`detectMetadataFromPath over ${detectionPaths.toLocaleString("en")} paths (reference: the paths split into segments)`, detection, split, { digits: 1, target: "< 200 ms" });
  finishFigures();
} finally {
  removeBenchFolder(folder);
  removeBenchFolder(pickFolder);
}
