// Add Game(s) benchmark, in the real window (not a test). A generated pick of 300 folders (season
// folders holding game folders of 20 clip files and one breakdown each) is picked through the
// automation dialog answer. Figures, per round:
//  - pick: the Add Game(s) click until the review shows its 300 cards (read, built, shown);
//    reference: the same 300 folders listed with readdir from Node;
//  - expand and type: a card opened, then one key typed into its Display Name, each until the
//    next frame (in the page); reference: one empty frame;
//  - add: "Add 100 Ready Zizi" (100 cards left Ready, the rest excluded) until the sidebar lists
//    the games; reference: 100 small JSON files written from Node one after another;
//  - details save: Save Details until the film shows under its new season; reference: one
//    empty frame;
//  - detection: detectMetadataFromPath over 10,000 generated paths under Node (the page's own
//    module, bundled); reference: the same paths split into segments.
// Targets (from the issue): pick < 1.5 s, expand/type < 50 ms, add < 5 s, details save < 300 ms,
// detection < 200 ms. Everything is written under temporary folders (the pick outside /tmp, whose
// name Add Game(s) skips: TMPDIR when it qualifies, else /dev/shm) that are removed at the end.
//
//   node bench/add-games.mjs
import { mkdirSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { pathToFileURL } from "node:url";
import { bundlePageCode } from "./page_code.mjs";
import { comparisonLine, makeBenchFolder, removeBenchFolder, startProgram, stopProgram } from "./window.mjs";

const rounds = Number(process.env.BENCH_ROUNDS ?? 3);
const seasons = 10;
const gamesPerSeason = 29; // with the 10 season folders: 300 folders read
const clipsPerGame = 20;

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

const frameScript = (action) => `
  const done = arguments[arguments.length - 1];
  const started = performance.now();
  ${action}
  requestAnimationFrame(() => setTimeout(() => done(performance.now() - started), 0));`;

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
  buildPick(addRoot, 4, 25);
  const figures = { pick: [], expand: [], type: [], add: [], save: [] };
  const reference = { pick: [], frame: [], add: [] };
  for (let round = 0; round < rounds; round += 1) {
    const program = await startProgram("app", { home: join(folder, `home-${round}`), dialogAnswers: [pickRoot, addRoot] });
    const { app } = program;
    try {
      await untilPage(app, `return document.querySelector('button[aria-label="Add film from a folder"]')`);
      let started = performance.now();
      await app.driver.executeScript(`document.querySelector('button[aria-label="Add film from a folder"]').click()`);
      await untilPage(app, `return document.querySelectorAll(".add-game-card").length === ${seasons * gamesPerSeason}`);
      figures.pick.push(performance.now() - started);
      reference.pick.push(plainListing(folders));

      figures.expand.push(
        await app.driver.executeAsyncScript(frameScript(`document.querySelectorAll(".add-game-card-summary")[5].click();`)),
      );
      figures.type.push(
        await app.driver.executeAsyncScript(
          frameScript(`
            const input = [...document.querySelectorAll(".add-game-card .add-game-field-control")].find((label) => label.textContent.startsWith("Display Name")).querySelector("input");
            const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
            setter.call(input, input.value + "x");
            input.dispatchEvent(new Event("input", { bubbles: true }));`),
        ),
      );
      reference.frame.push(await app.driver.executeAsyncScript(frameScript("")));

      // The add: a second pick of 100 ready game folders.
      await app.driver.executeScript(`[...document.querySelectorAll("button")].find((button) => button.textContent === "Cancel").click()`);
      await untilPage(app, `return !document.querySelector(".add-games-review-dialog")`);
      await app.driver.executeScript(`document.querySelector('button[aria-label="Add film from a folder"]').click()`);
      await untilPage(app, `return document.querySelectorAll(".add-game-card").length === 100`);
      started = performance.now();
      await app.driver.executeScript(
        `[...document.querySelectorAll("button")].find((button) => button.textContent === "Add 100 Ready Zizi").click()`,
      );
      await untilPage(app, `return !document.querySelector(".add-games-review-dialog") && (document.querySelector(".library-status p")?.textContent ?? "").startsWith("Added 100")`);
      figures.add.push(performance.now() - started);
      const json = join(folder, `json-${round}`);
      mkdirSync(json);
      const writeStarted = performance.now();
      for (let index = 0; index < 100; index += 1) writeFileSync(join(json, `${index}.json`), JSON.stringify({ version: 1, index }, null, 2));
      reference.add.push(performance.now() - writeStarted);

      await app.driver.executeScript(`document.querySelector('button[aria-label^="Edit details for"]').click()`);
      await untilPage(app, `return document.querySelector("#zizi-details-season")`);
      figures.save.push(
        await app.driver.executeAsyncScript(`
          const done = arguments[0];
          const select = document.querySelector("#zizi-details-season");
          const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set;
          setter.call(select, "2020");
          select.dispatchEvent(new Event("change", { bubbles: true }));
          const started = performance.now();
          [...document.querySelectorAll("button")].find((button) => button.textContent === "Save Details").click();
          const check = () => {
            const status = document.querySelector(".library-status p")?.textContent ?? "";
            if (status.startsWith("Zizi details saved")) done(performance.now() - started);
            else setTimeout(check, 1);
          };
          check();`),
      );
    } finally {
      await stopProgram(program);
    }
  }

  // Detection under Node, over the page's own module.
  const code = await bundlePageCode(folder, { "src/add-games/detection.ts": ["detectMetadataFromPath"] }, "detection-entry");
  const modulePath = join(folder, "detection.mjs");
  writeFileSync(modulePath, code);
  const { detectMetadataFromPath } = await import(pathToFileURL(modulePath).href);
  const paths = Array.from({ length: 10_000 }, (_, index) => [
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

  console.log(comparisonLine("pick of 300 folders to the review's cards", "ms", figures.pick, reference.pick, { target: "< 1500 ms" }));
  console.log(comparisonLine("expanding a card", "ms", figures.expand, reference.frame, { digits: 1, target: "< 50 ms" }));
  console.log(comparisonLine("one key in a card's Display Name", "ms", figures.type, reference.frame, { digits: 1, target: "< 50 ms" }));
  console.log(comparisonLine("adding 100 ready cards to the sidebar listing", "ms", figures.add, reference.add, { target: "< 5000 ms" }));
  console.log(comparisonLine("details save to the sidebar's new status", "ms", figures.save, reference.frame, { digits: 1, target: "< 300 ms" }));
  console.log(comparisonLine("detectMetadataFromPath over 10,000 paths", "ms", detection, split, { digits: 1, target: "< 200 ms" }));
  console.log("references: readdir of the 300 folders; one empty frame; 100 JSON files written; the paths split into segments");
} finally {
  removeBenchFolder(folder);
  removeBenchFolder(pickFolder);
}
