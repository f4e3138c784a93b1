// Guided tour benchmark, in the real window (not a test): with 300 games listed in the library
// sidebar, the time from a press on the tour's Next (or Previous) until the frame in which the
// spotlight sits on the new step's sidebar target and the card stands beside it. Target: under
// 50 ms. Reference, in the same run: the time from the same kind of press on a button that
// changes nothing to the second animation frame after it (the frame floor of the window).
// The library is built in a temporary folder outside the home folder whose path has no name the
// scan skips (as the library benchmark's), and removed at the end.
//
//   node bench/tour-step.mjs
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { comparisonLine, filmTreeBase, makeBenchFolder, removeBenchFolder, startProgram, stopProgram } from "./window.mjs";

const rounds = Number(process.env.BENCH_ROUNDS ?? 3);
const changesPerRound = 10;
const games = 300;
const libraryStateKey = "morvane.settings";

function buildLibrary(base) {
  const root = join(base, "Library");
  for (let game = 1; game <= games; game += 1) {
    const folder = join(root, "2024-25", `${game} Opponent ${game}`);
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, "Wide - Clip 001.mp4"), "");
  }
  return root;
}

// Waits until the tour shows the given step over a listed library.
const readyScript = `
  const [step] = arguments;
  const count = document.querySelector(".tour-step-count")?.textContent ?? "";
  const status = (document.querySelector(".library-status p")?.textContent ?? "").trim();
  return count === "Step " + step + " of 15" && status.includes("library folder") && !status.startsWith("Scanning");`;

// Presses a card button (or, with no button name, the card's step line, which answers nothing)
// and answers the milliseconds until the first frame in which the spotlight is on the target and
// the card stands to the right of it; for the step line, until the second frame after the press.
const pressScript = `
  const [buttonName, targetIds, done] = arguments;
  const card = document.querySelector(".tour-card");
  const pressed = buttonName
    ? [...card.querySelectorAll("button")].find((element) => element.textContent.trim() === buttonName)
    : card.querySelector(".tour-step-count");
  if (!pressed) return done({ error: "nothing to press for " + buttonName });
  // The first of the step's targets that is on screen, as the tour picks it.
  const target = targetIds
    .map((id) => [...document.querySelectorAll("[data-tour-id]")].find((element) => element.getAttribute("data-tour-id") === id))
    .find((element) => element && element.getBoundingClientRect().width > 0);
  const placed = () => {
    const spotlight = document.querySelector(".tour-spotlight")?.getBoundingClientRect();
    const lit = target.getBoundingClientRect();
    const box = card.getBoundingClientRect();
    return Boolean(spotlight) && Math.round(spotlight.top) === Math.round(lit.top - 10) &&
      Math.round(spotlight.left) === Math.round(lit.left - 10) && box.left >= lit.right;
  };
  const started = performance.now();
  let frames = 0;
  const check = (time) => {
    frames += 1;
    if (buttonName ? placed() : frames === 2) return done({ ms: time - started });
    if (frames > 600) return done({ error: "the tour never lit up " + targetIds.join(" or ") });
    requestAnimationFrame(check);
  };
  pressed.click();
  requestAnimationFrame(check);`;

async function press(app, buttonName, targetIds) {
  const result = await app.driver.executeAsyncScript(pressScript, buttonName, targetIds);
  if (result.error) throw new Error(result.error);
  return result.ms;
}

const waitForStep = (app, step, limit = 10_000) =>
  app.driver.wait(() => app.driver.executeScript(readyScript, step), limit, `the tour never showed step ${step} over the library`);

const folder = makeBenchFolder();
const treeFolder = makeBenchFolder("velic-film-bench-", filmTreeBase());
try {
  const root = buildLibrary(treeFolder);
  const home = join(folder, "app-home");
  const first = await startProgram("app", { home, newUser: true });
  await first.app.driver.executeScript(
    `localStorage.setItem("${libraryStateKey}", JSON.stringify({ version: 4, libraryRoots: arguments[0] }));`,
    [root],
  );
  await stopProgram(first);

  const ours = [];
  const reference = [];
  for (let round = 0; round < rounds; round += 1) {
    const program = await startProgram("app", { home, newUser: true });
    try {
      const app = program.app;
      await waitForStep(app, 1, 60_000);
      // Steps 5 and 6 light up the sidebar: Library Zizi and its team view.
      for (let step = 2; step <= 5; step += 1) {
        await app.driver.executeScript(`[...document.querySelectorAll(".tour-card button")].find((b) => b.textContent.trim() === "Next").click();`);
        await waitForStep(app, step);
      }
      for (let change = 0; change < changesPerRound; change += 1) {
        const forward = change % 2 === 0;
        ours.push(await press(app, forward ? "Next" : "Previous", forward ? ["library-team-view", "library-film"] : ["library-film"]));
        reference.push(await press(app, null, []));
      }
    } finally {
      await stopProgram(program);
    }
  }
  if (process.env.BENCH_VERBOSE) console.log({ ours: ours.map(Math.round), reference: reference.map(Math.round) });
  console.log(`sidebar: ${games} games listed`);
  console.log(comparisonLine("tour step change to spotlight and card placed", "ms", ours, reference, { target: "< 50 ms" }));
  console.log("reference: a press and two animation frames (the window's frame floor)");
} finally {
  removeBenchFolder(folder);
  removeBenchFolder(treeFolder);
}
