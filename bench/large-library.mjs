// Large library benchmark, in the real window (not a test): what a click costs in a library of
// 3,000 games against the same click in a library of 30 games, in the same run. Both libraries
// hold game folders of four clip files (hard links to one tiny clip made with FFmpeg) under
// season folders; each round starts the program once with each library (in turns, the order
// changing every round), waits for the start-up scan to list the library, and times on the first
// game the sidebar shows:
//  - open: the click on its sidebar entry until the first frame that shows its table;
//  - star: a favourite toggle until the star flipped and two frames later (three toggles);
//  - note: a coach note typed and its editor closed until the row's actions name the note and two
//    frames later;
//  - close: "Close Game" until the game's rows and the button are gone and two frames later.
// Each interaction starts on the idle page (bench/window.mjs: nothing busy, no video starting,
// the document unchanged for 100 ms) and waits for its change; one that never shows fails the
// figure by name. Figures: the 3,000-game library's median against the 30-game library's median
// of the same round (≤ 1.5×: a large library costs nothing per click). Everything is written
// under temporary folders (the film outside the home folder) that are removed at the end.
//
//   node bench/large-library.mjs [--rounds N]   (default 3, or BENCH_ROUNDS;
//   BENCH_SMOKE=1: libraries of 20 and 2 games, one round)
import { linkSync, mkdirSync } from "node:fs";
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
} from "./window.mjs";

const rounds = benchRounds(3);
const largeGames = sized(3_000, 20);
const smallGames = sized(30, 2);
const gamesPerSeason = sized(500, 10);
const clipsPerGame = 4;
const stars = 3;

/** A library root of `games` game folders, `gamesPerSeason` to a season folder. */
function buildLibrary(root, games, clip) {
  for (let game = 0; game < games; game += 1) {
    const season = `${2000 + Math.floor(game / gamesPerSeason)}-${String(1 + ((Math.floor(game / gamesPerSeason) + 1) % 100)).padStart(2, "0")}`;
    const folder = join(root, season, `${String(game + 1).padStart(4, "0")} Opponent ${game + 1}`);
    mkdirSync(folder, { recursive: true });
    for (let number = 1; number <= clipsPerGame; number += 1) {
      linkSync(clip, join(folder, `Wide - Clip ${String(number).padStart(3, "0")}.mp4`));
    }
  }
  return root;
}

// One program's figures, in the page, on the first game the sidebar shows.
const clicksScript = `
  const [games, clips, stars, done] = arguments;
  const { until, settle, twoFrames, timed } = window.__velicBenchPage;
  const quiet = async () => {
    const playing = [...document.querySelectorAll("video")].filter((video) => !video.paused);
    for (const video of playing) video.pause();
    if (playing.length > 0) await twoFrames();
  };
  const libraryStatus = () => (document.querySelector(".library-status p")?.textContent ?? "").trim();
  const table = () => document.querySelector('section[aria-label="Import review table"]');
  const rows = () => [...(table()?.querySelectorAll("tbody tr.review-row") ?? [])];
  const status = () => (document.querySelector(".review-status-line")?.textContent ?? "").trim();
  const gameButtons = () => [...document.querySelectorAll('nav[aria-label="Library film folders"] button.library-game-button')];
  (async () => {
    const figure = "the library of " + games + " games";
    await until(() => /\\blibrary folders?\\b/.test(libraryStatus()) && !libraryStatus().startsWith("Scanning"), figure, () => "the library listed (status: " + libraryStatus() + ")", 300000);
    // Season groups that start closed are opened until a game entry shows.
    await until(() => {
      if (gameButtons().length > 0) return true;
      const closed = document.querySelector('nav[aria-label="Library film folders"] button.library-tree-group-header[aria-expanded="false"]');
      closed?.click();
      return false;
    }, figure, "a game entry in the sidebar", 60000);
    const path = gameButtons()[0].title.split("\\n")[0];
    const entry = () => gameButtons().find((button) => button.title.split("\\n")[0] === path);
    const figures = { open: [], star: [], note: [], close: [] };
    for (let round = 0; round < 2; round += 1) {
      await until(() => entry() && !entry().disabled, "open", "the sidebar entry of " + path + " enabled", 60000);
      const button = entry();
      const opened = await timed("open (" + figure + ")", () => button.click(), () => status() === clips + " clips" && rows().length === clips, "the table of " + clips + " clips", 60000);
      figures.open.push(opened.ms);
      await quiet();
      for (let index = 0; index < stars; index += 1) {
        const star = () => rows()[index % clips]?.querySelector("button.table-favorite-toggle");
        const was = star().getAttribute("aria-pressed");
        const result = await timed("star (" + figure + ")", () => star().click(), () => star()?.getAttribute("aria-pressed") !== was, "the star's state flipped from " + was);
        figures.star.push(result.ms);
        await quiet();
      }
      // A coach note on the last clip: the menu, the note typed, then the timed close.
      const clipName = "clip " + clips;
      const actions = () => table().querySelector('button[aria-label^="Actions for ' + clipName + '"]');
      actions().click();
      await until(() => [...document.querySelectorAll('[role="menuitem"]')].some((item) => /coach note$/.test(item.textContent.trim())), "note", "the row's menu");
      [...document.querySelectorAll('[role="menuitem"]')].find((item) => /coach note$/.test(item.textContent.trim())).click();
      const noteBox = () => document.querySelector('[role="dialog"][aria-label="Coach note for ' + clipName + '"] textarea');
      await until(() => noteBox(), "note", "the coach note dialog");
      const text = "Bench note " + round;
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(noteBox(), text);
      noteBox().dispatchEvent(new Event("input", { bubbles: true }));
      await until(() => noteBox()?.value === text, "note", "the typed note");
      const close = document.querySelector('button[aria-label="Close coach note"]');
      const noted = await timed("note (" + figure + ")", () => close.click(), () => !noteBox() && actions()?.getAttribute("aria-label") === "Actions for " + clipName + ", has coach note", "the row's actions naming its coach note");
      figures.note.push(noted.ms);
      await quiet();
      const closeGame = document.querySelector('button[aria-label="Close current game and return to start"]');
      if (!closeGame) throw new Error("close (" + figure + "): no Close Game button");
      const closed = await timed("close (" + figure + ")", () => closeGame.click(), () => !closeGame.isConnected && rows().length === 0, "the game's rows and its Close Game button gone");
      figures.close.push(closed.ms);
    }
    done(figures);
  })().catch((error) => done({ error: String(error && error.message || error) }));`;

async function measure(root, games, folder, round) {
  const app = await startWithLibrary({ libraryRoots: [root] }, { home: join(folder, `home-${games}-${round}`) });
  try {
    await app.driver.manage().setTimeouts({ script: 600_000 });
    await installPageBench(app);
    const result = await app.driver.executeAsyncScript(clicksScript, games, clipsPerGame, stars);
    if (result?.error) throw new Error(result.error);
    return result;
  } finally {
    await app.quit();
  }
}

const folder = makeBenchFolder("velic-large-library-bench-");
const filmFolder = makeBenchFolder("velic-large-library-film-", filmTreeBase());
try {
  const clip = makeTinyClip(join(filmFolder, "clip.mp4"));
  const small = buildLibrary(join(filmFolder, "Small Library"), smallGames, clip);
  const large = buildLibrary(join(filmFolder, "Large Library"), largeGames, clip);
  const figures = { small: [], large: [] };
  for (let round = 0; round < rounds; round += 1) {
    const order = round % 2 === 0 ? ["small", "large"] : ["large", "small"];
    for (const which of order) {
      figures[which].push(await measure(which === "small" ? small : large, which === "small" ? smallGames : largeGames, folder, round));
    }
  }
  const line = (key, label) =>
    printFigure(() =>
      comparisonLine(
        `${label}, ${largeGames} games against ${smallGames} (median per run)`,
        "ms",
        figures.large.map((run) => median(run[key])),
        figures.small.map((run) => median(run[key])),
        { digits: 1, target: "≤ 1.5" },
      ),
    );
  console.log(`libraries of ${largeGames} and ${smallGames} game folders, ${clipsPerGame} clip files each`);
  line("open", "sidebar click to the game's table drawn");
  line("star", "favourite toggle to the star flipped");
  line("note", "coach note closed to the row naming its note");
  line("close", "Close Game to the game's rows gone");
  console.log(`reference: the same action in the library of ${smallGames} games, in the same run`);
  finishFigures();
} finally {
  removeBenchFolder(folder);
  removeBenchFolder(filmFolder);
}
