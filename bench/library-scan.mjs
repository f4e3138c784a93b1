// Library scan benchmark, in the real window (not a test): a library of 2,000 game folders
// (season/game, 10 clips each) spread over 8 roots is remembered by Velic Zizi's page, which is
// then started; the figures are the time from the page's start until the sidebar lists the
// scanned library (its status line), until the sidebar's tree shows games, and the Refresh
// button's rescan (click to the sidebar's new status line; clicked once the tree shows), through
// the page's own code and the real bridge. The page's first contentful paint is printed too: the
// start-up scan goes through its listings once that frame is drawn, so it is the floor of the
// start-up figure. Reference, in turns in the same run: the
// same folders listed with plain readdir calls from Node (what the disk gives by itself).
// The tree is built in a temporary folder outside the home folder whose path has no segment
// the scan skips (TMPDIR when it qualifies, else /dev/shm), and removed at the end.
//
//   node bench/library-scan.mjs     (BENCH_ROUNDS, default 3; BENCH_SMOKE=1: 20 game folders, one round)
import { mkdirSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { benchRounds, comparisonLine, filmTreeBase, finishFigures, makeBenchFolder, printFigure, removeBenchFolder, sized, startProgram, stopProgram } from "./window.mjs";

const rounds = benchRounds(3);
const roots = sized(8, 2);
const seasonsPerRoot = sized(5, 2);
const gamesPerSeason = sized(50, 5);
const clipsPerGame = 10;
const libraryStateKey = "morvane.settings";
function buildTree(base) {
  const libraryRoots = [];
  const folders = [];
  for (let root = 1; root <= roots; root += 1) {
    const rootPath = join(base, `Library ${root}`);
    libraryRoots.push(rootPath);
    folders.push(rootPath);
    for (let season = 0; season < seasonsPerRoot; season += 1) {
      const seasonPath = join(rootPath, `${2020 + season}-${21 + season}`);
      folders.push(seasonPath);
      for (let game = 1; game <= gamesPerSeason; game += 1) {
        const gamePath = join(seasonPath, `${game} Opponent ${root}-${game}`);
        folders.push(gamePath);
        mkdirSync(gamePath, { recursive: true });
        for (let clip = 1; clip <= clipsPerGame; clip += 1) {
          writeFileSync(join(gamePath, `Wide - Clip ${String(clip).padStart(3, "0")}.mp4`), "");
        }
        if (game % 2 === 0) writeFileSync(join(gamePath, "breakdown.csv"), "");
      }
    }
  }
  return { libraryRoots, folders };
}

/** The reference: every folder of the tree listed once with file types, as the scan asks. */
function plainListing(folders) {
  const started = performance.now();
  let entries = 0;
  for (const folder of folders) entries += readdirSync(folder, { withFileTypes: true }).length;
  if (entries === 0) throw new Error("nothing listed");
  return performance.now() - started;
}

const listed = (status) => status.includes("library folders") && !status.startsWith("Scanning");

/**
 * Polls the status line until the library is listed; answers the page's clock at that moment and
 * at its first contentful paint.
 */
async function waitUntilListed(app, limit = 120_000) {
  const deadline = Date.now() + limit;
  for (;;) {
    const [status, now, paint] = await app.driver.executeScript(
      `return [(document.querySelector(".library-status p")?.textContent ?? "").trim(), performance.now(),
        performance.getEntriesByType("paint").find((entry) => entry.name === "first-contentful-paint")?.startTime ?? null];`,
    );
    if (listed(status)) return { status, now, paint };
    if (Date.now() > deadline) throw new Error(`the library was never listed; status: ${status}`);
    await new Promise((wait) => setTimeout(wait, 10));
  }
}

/** Polls until the sidebar's tree shows a game; answers the page's clock at that moment. */
async function waitUntilTreeDrawn(app, limit = 120_000) {
  const deadline = Date.now() + limit;
  for (;;) {
    const [drawn, now] = await app.driver.executeScript(
      `return [document.querySelector(".library-tree .library-game-title") !== null, performance.now()];`,
    );
    if (drawn) return now;
    if (Date.now() > deadline) throw new Error("the sidebar's tree never showed a game");
    await new Promise((wait) => setTimeout(wait, 10));
  }
}

// Clicks Refresh and answers the milliseconds until the status line shows the finished scan.
const refreshScript = `
  const done = arguments[0];
  const button = [...document.querySelectorAll("button")].find((element) => element.textContent.trim() === "Refresh");
  if (!button) return done({ error: "no Refresh button" });
  const status = () => (document.querySelector(".library-status p")?.textContent ?? "").trim();
  let scanning = false;
  let started = 0;
  const check = () => {
    const text = status();
    if (text.startsWith("Scanning")) scanning = true;
    if (scanning && text.includes("library folders") && !text.startsWith("Scanning")) {
      observer.disconnect();
      done({ ms: performance.now() - started, status: text });
    }
  };
  const observer = new MutationObserver(check);
  observer.observe(document.body, { subtree: true, childList: true, characterData: true });
  started = performance.now();
  button.click();
  check();`;

const folder = makeBenchFolder();
const treeFolder = makeBenchFolder("velic-film-bench-", filmTreeBase());
try {
  const tree = buildTree(treeFolder);
  console.log(`built ${tree.folders.length - roots * (seasonsPerRoot + 1)} game folders (${roots * seasonsPerRoot * gamesPerSeason * clipsPerGame} clips) under ${treeFolder}`);
  const home = join(folder, "app-home");
  const first = await startProgram("app", { home });
  // The page stores its own library state as it starts; the remembered roots go in after that.
  await first.app.driver.wait(
    async () => first.app.driver.executeScript(`return document.querySelector(".library-status") !== null;`),
    60_000,
  );
  await first.app.driver.executeScript(
    `localStorage.setItem("${libraryStateKey}", JSON.stringify({ version: 4, libraryRoots: arguments[0] }));`,
    tree.libraryRoots,
  );
  // Reloaded, the page takes the roots in, so they outlast its closing.
  await first.app.driver.navigate().refresh();
  // Listed once, so the roots are surely stored before the program closes.
  await waitUntilListed(first.app);
  await stopProgram(first);

  const ours = { firstPaint: [], startUp: [], treeDrawn: [], refresh: [] };
  const reference = [];
  let status = "";
  for (let round = 0; round < rounds; round += 1) {
    const measureOurs = async () => {
      const program = await startProgram("app", { home });
      try {
        const shown = await waitUntilListed(program.app);
        ours.startUp.push(shown.now);
        if (shown.paint !== null) ours.firstPaint.push(shown.paint);
        ours.treeDrawn.push(await waitUntilTreeDrawn(program.app));
        const refresh = await program.app.driver.executeAsyncScript(refreshScript);
        if (refresh.error) throw new Error(refresh.error);
        ours.refresh.push(refresh.ms);
        status = refresh.status;
      } finally {
        await stopProgram(program);
      }
    };
    if (round % 2 === 0) {
      await measureOurs();
      reference.push(plainListing(tree.folders));
    } else {
      reference.push(plainListing(tree.folders));
      await measureOurs();
    }
  }
  console.log(`sidebar: ${status}`);
  printFigure(() => comparisonLine("page start to the first contentful paint", "ms", ours.firstPaint, reference));
  printFigure(() => comparisonLine("page start to the library listed", "ms", ours.startUp, reference));
  printFigure(() => comparisonLine("page start to the sidebar's tree drawn", "ms", ours.treeDrawn, reference));
  printFigure(() => comparisonLine("Refresh to the library listed", "ms", ours.refresh, reference));
  console.log(`reference: the ${tree.folders.length} folders listed with readdir from Node`);
  finishFigures();
} finally {
  removeBenchFolder(folder);
  removeBenchFolder(treeFolder);
}
