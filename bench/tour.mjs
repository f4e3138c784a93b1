// The guided tour's step change, measured one way for every benchmark that prints it
// (bench/tour-step.mjs, bench/updates-tour.mjs): a library of `games` game folders in the sidebar,
// the tour opened by itself for a new user, then Next pressed through every step. Each press is
// timed until the card shows the next step and its spotlight stands on the step's target (a step
// without one shows no spotlight), and two animation frames later; right before each press the
// window's frame floor is taken on the idle page (bench/window.mjs), the reference.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { comparisonLine, filmTreeBase, installPageBench, makeBenchFolder, median, printFigure, removeBenchFolder, startProgram, stopProgram } from "./window.mjs";

const libraryStateKey = "morvane.settings";
// Removed after each start, so the tour opens by itself again at the next one.
const forgetTourScript = `localStorage.removeItem("velicZizi.tutorial.firstRunHandled");`;
export const tourFigure = "tour step change (Next) to the card and spotlight placed";

function buildLibrary(base, games) {
  const root = join(base, "Library");
  for (let game = 1; game <= games; game += 1) {
    const folder = join(root, `${2020 + (game % 6)}-${21 + (game % 6)}`, `${game} Opponent ${game}`);
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, "Wide - Clip 001.mp4"), "");
  }
  return root;
}

// Waits until the tour shows its first step over the listed library.
const readyScript = `
  const count = document.querySelector('.tour-card[role="dialog"] .tour-step-count')?.textContent ?? "";
  const status = (document.querySelector(".library-status p")?.textContent ?? "").trim();
  return /^Step 1 of \\d+$/.test(count) && /library folders?/.test(status) && !status.startsWith("Scanning") ? count : null;`;

// Presses Next; answers {ms, floor, step} or {error}.
const nextScript = `
  const [figure, done] = arguments;
  const { timed } = window.__velicBenchPage;
  const card = () => document.querySelector('.tour-card[role="dialog"]');
  const stepText = () => card()?.querySelector(".tour-step-count")?.textContent ?? "";
  const before = stepText();
  const next = [...(card()?.querySelectorAll("button") ?? [])].find((button) => button.textContent.trim() === "Next");
  if (!next) return done({ error: figure + ": no Next button on " + before });
  const placed = () => {
    if (stepText() === before) return false;
    const box = card()?.getBoundingClientRect();
    if (!box || box.width === 0) return false;
    const spotlight = document.querySelector(".tour-spotlight");
    if (!spotlight) return true;
    const lit = spotlight.getBoundingClientRect();
    return [...document.querySelectorAll("[data-tour-id]")].some((element) => {
      const target = element.getBoundingClientRect();
      return target.width > 0 && Math.round(lit.top) === Math.round(target.top) - 10 && Math.round(lit.left) === Math.round(target.left) - 10;
    });
  };
  timed(figure, () => next.click(), placed, "the step after " + before + " with its spotlight on its target", 5000)
    .then((result) => done({ ...result, step: stepText() }), (error) => done({ error: String(error && error.message || error) }));`;

/**
 * Runs `rounds` tours over a library of `games` folders; answers {changes, perRound} where
 * perRound holds, per round, the median step change and the median frame floor in ms.
 */
export async function measureTourSteps({ rounds, games }) {
  const folder = makeBenchFolder("velic-bench-tour-");
  const treeFolder = makeBenchFolder("velic-film-bench-", filmTreeBase());
  try {
    const root = buildLibrary(treeFolder, games);
    const home = join(folder, "app-home");
    const seed = await startProgram("app", { home, newUser: true });
    try {
      await seed.app.driver.executeScript(`localStorage.setItem("${libraryStateKey}", JSON.stringify({ version: 4, libraryRoots: arguments[0] })); ${forgetTourScript}`, [root]);
    } finally {
      await stopProgram(seed);
    }
    const perRound = [];
    let changes = 0;
    for (let round = 0; round < rounds; round += 1) {
      const program = await startProgram("app", { home, newUser: true });
      try {
        const { app } = program;
        const first = await app.driver.wait(() => app.driver.executeScript(readyScript), 60_000, `${tourFigure}: the tour never showed its first step over the library`);
        const steps = Number(/of (\d+)/.exec(first)[1]);
        await installPageBench(app);
        await app.driver.manage().setTimeouts({ script: 120_000 });
        const times = [];
        const floors = [];
        for (let step = 1; step < steps; step += 1) {
          const result = await app.driver.executeAsyncScript(nextScript, tourFigure);
          if (result.error) throw new Error(result.error);
          times.push(result.ms);
          floors.push(result.floor);
        }
        changes += times.length;
        perRound.push({ change: median(times), floor: median(floors), slowest: Math.max(...times) });
        await app.driver.executeScript(forgetTourScript);
      } finally {
        await stopProgram(program);
      }
    }
    return { changes, perRound };
  } finally {
    removeBenchFolder(folder);
    removeBenchFolder(treeFolder);
  }
}

/** Prints the step change against the frame floor. */
export function printTourSteps({ changes, perRound }, games) {
  printFigure(() =>
    comparisonLine(
      `${tourFigure}, ${games} games in the sidebar (median per run of ${changes / perRound.length} changes)`,
      "ms",
      perRound.map((round) => round.change),
      perRound.map((round) => round.floor),
      { digits: 1, target: "< 50 ms" },
    ),
  );
  console.log(`  slowest step change per run: ${perRound.map((round) => round.slowest.toFixed(1)).join(", ")} ms; reference: the idle frame floor right before each press`);
}
