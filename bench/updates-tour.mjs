// Update benchmark, in the real window (not a test). A 100 MiB update package (BENCH_UPDATE_MIB)
// is served by a loopback HTTPS server with a test CA made by openssl, and the program, started
// with the test build's updater overrides, checks, downloads and verifies it through the page's
// bridge while the page draws frames. Figures:
//   - check + download + verification, from the page's first call to the download's answer;
//     reference: `curl` fetching the same file from the same server (in turns, same run);
//   - verification alone: from the "Finished" event to the download's answer (target < 1 s);
//   - the page's longest frame while progress events arrive (target: none over 50 ms);
//   - the guided tour's step change with a library of 300 games in the sidebar: from the Next
//     click until the new card shows and the spotlight stands on its target (target < 50 ms).
// Needs a test build (scripts/test, or scripts/build with -DVELIC_TEST_HOOKS=ON).
//
//   node bench/updates-tour.mjs
import { spawnSync } from "node:child_process";
import { accessSync, closeSync, constants, mkdirSync, openSync, readFileSync, writeFileSync, writeSync } from "node:fs";
import { homedir, tmpdir } from "node:os";
import { join, sep } from "node:path";
import { performance } from "node:perf_hooks";
import { randomBytes } from "node:crypto";
import { startApp } from "../e2e/harness.mjs";
import { makeCertificates, makeMinisignKey, startServer } from "../e2e/updateFixtures.mjs";
import { comparisonLine, makeBenchFolder, median, removeBenchFolder, startProgram, stopProgram } from "./window.mjs";

const rounds = Number(process.env.BENCH_ROUNDS ?? 3);
const packageMiB = Number(process.env.BENCH_UPDATE_MIB ?? 100);

function writePackage(file) {
  const descriptor = openSync(file, "w");
  writeSync(descriptor, "#!/bin/sh\nexit 0\n");
  const block = randomBytes(1 << 20);
  for (let index = 0; index < packageMiB; index += 1) writeSync(descriptor, block);
  closeSync(descriptor);
}

// In the page: check, then download with a channel, timing each step and every frame meanwhile.
const pageFlow = `
const [done] = arguments;
const page = window.__velicBridge;
const checkId = 2100000001, downloadId = 2100000002, channelId = 2100000003;
const times = { start: performance.now() };
let progressEvents = 0;
let drawing = true;
let lastFrame = performance.now();
let longestFrame = 0;
let downloading = false;
const frame = (now) => {
  if (downloading) longestFrame = Math.max(longestFrame, now - lastFrame);
  lastFrame = now;
  if (drawing) requestAnimationFrame(frame);
};
requestAnimationFrame(frame);
const post = (id, cmd, args) => window.webkit.messageHandlers.velic.postMessage(JSON.stringify({ id, cmd, args }));
const finish = (result) => {
  drawing = false;
  window.__velicBridge = page;
  done(result);
};
window.__velicBridge = {
  receive(text) {
    const message = JSON.parse(text);
    if (message.kind === "reply" && message.id === checkId) {
      if (!message.ok || !message.value) return finish({ error: message.error ?? "no update offered" });
      times.checked = performance.now();
      downloading = true;
      post(downloadId, "plugin:updater|download", { onEvent: { __velicChannel: channelId }, rid: message.value.rid, timeout: 600000 });
      return;
    }
    if (message.kind === "channel" && message.channel === channelId) {
      if (message.message.event === "Progress") progressEvents += 1;
      if (message.message.event === "Finished") {
        times.finished = performance.now();
        // A frame still awaited when the transfer ends counts too.
        longestFrame = Math.max(longestFrame, times.finished - lastFrame);
        downloading = false;
      }
      return;
    }
    if (message.kind === "channelEnd" && message.channel === channelId) return;
    if (message.kind === "reply" && message.id === downloadId) {
      if (!message.ok) return finish({ error: message.error });
      times.done = performance.now();
      post(2100000004, "plugin:resources|close", { rid: message.value });
      return finish({ times, progressEvents, longestFrame });
    }
    if (message.kind === "reply" && message.id === 2100000004) return;
    if (page) page.receive(text);
  },
};
post(checkId, "plugin:updater|check", { timeout: 20000 });`;

const folder = makeBenchFolder("velic-bench-updates-");
let server;
try {
  const files = join(folder, "files");
  mkdirSync(files);
  const certificates = makeCertificates(folder);
  server = await startServer(certificates, files);
  const key = makeMinisignKey();
  const packageFile = join(files, "package.run");
  writePackage(packageFile);
  const packageUrl = `https://127.0.0.1:${server.port}/files/package.run`;
  writeFileSync(join(files, "latest.json"), JSON.stringify({
    version: "99.0.0", notes: "benchmark", pub_date: "2026-12-01T10:00:00Z",
    platforms: { "linux-x86_64": { url: packageUrl, signature: key.signFile(readFileSync(packageFile)) } },
  }));
  Object.assign(process.env, {
    VELIC_TEST_UPDATER_ENDPOINT: `https://127.0.0.1:${server.port}/files/latest.json`,
    VELIC_TEST_UPDATER_PUBKEY: key.pubkey,
    VELIC_TEST_UPDATER_CA_FILE: certificates.ca,
  });

  const ours = [], reference = [], verification = [], frames = [], events = [];
  const app = await startApp();
  try {
    await app.driver.manage().setTimeouts({ script: 600_000 });
    for (let round = 0; round < rounds; round += 1) {
      const result = await app.driver.executeAsyncScript(pageFlow);
      if (result.error) throw new Error(`the update flow failed: ${result.error}`);
      ours.push(result.times.done - result.times.start);
      verification.push(result.times.done - result.times.finished);
      frames.push(result.longestFrame);
      events.push(result.progressEvents);

      const started = performance.now();
      const curl = spawnSync("curl", ["--silent", "--fail", "--cacert", certificates.ca, "-o", "/dev/null", packageUrl]);
      if (curl.status !== 0) throw new Error(`curl failed: ${curl.stderr}`);
      reference.push(performance.now() - started);
    }
  } finally {
    await app.quit();
    removeBenchFolder(app.home);
  }
  console.log(comparisonLine(`check, download and verification of ${packageMiB} MiB`, "ms", ours, reference, { target: "≤ 1.3" }));
  const spread = (values) => `${median(values).toFixed(0)} (${Math.min(...values).toFixed(0)}–${Math.max(...values).toFixed(0)})`;
  console.log(`verification of ${packageMiB} MiB (Finished to answer): ${spread(verification)} ms, target < 1000 ms (median (range) of ${rounds} runs)`);
  console.log(`longest page frame while progress events arrive: ${spread(frames)} ms, target ≤ 50 ms; progress events per download: ${spread(events)} (median (range) of ${rounds} runs)`);
} finally {
  server?.stop();
  removeBenchFolder(folder);
}

// ---- the guided tour -------------------------------------------------------------------------

const tourGames = 300;
const skippedSegment = /^(tmp|temp|build|logs|cache|dist|node_modules|\..*)$/i;

/** A base folder for the library: writable, outside $HOME, with no segment the scan skips. */
function libraryBase() {
  const home = homedir();
  for (const candidate of [process.env.TMPDIR, tmpdir(), "/dev/shm"]) {
    if (!candidate || candidate === home || candidate.startsWith(home + sep)) continue;
    if (candidate.split(sep).some((segment) => skippedSegment.test(segment))) continue;
    try {
      accessSync(candidate, constants.W_OK);
      return candidate;
    } catch {
      // not writable
    }
  }
  throw new Error("no temporary folder outside the home folder without a skipped name: set TMPDIR to one");
}

// In the page: presses Next and answers the milliseconds until the next step's card shows and
// its spotlight stands on a tour target (or, for a step without one, no spotlight shows).
const nextStep = `
const [done] = arguments;
const card = () => document.querySelector('.tour-card[role="dialog"]');
const stepText = () => card()?.querySelector(".tour-step-count")?.textContent ?? "";
const before = stepText();
const next = [...(card()?.querySelectorAll("button") ?? [])].find((button) => button.textContent.trim() === "Next");
if (!next) return done({ error: "no Next button on " + before });
const placed = () => {
  const spotlight = document.querySelector(".tour-spotlight");
  if (!spotlight) return true;
  const lit = spotlight.getBoundingClientRect();
  return [...document.querySelectorAll("[data-tour-id]")].some((element) => {
    const box = element.getBoundingClientRect();
    return Math.round(lit.top) === Math.round(box.top) - 10 && Math.round(lit.left) === Math.round(box.left) - 10;
  });
};
const started = performance.now();
next.click();
const check = () => {
  if (stepText() !== before && placed()) return done({ ms: performance.now() - started, step: stepText() });
  if (performance.now() - started > 5000) return done({ error: "step " + before + " never changed" });
  requestAnimationFrame(check);
};
check();`;

async function waitForTourAndLibrary(app, limit = 60_000) {
  const deadline = Date.now() + limit;
  for (;;) {
    const ready = await app.driver.executeScript(`
      const status = (document.querySelector(".library-status p")?.textContent ?? "").trim();
      const card = document.querySelector('.tour-card[role="dialog"] .tour-step-count')?.textContent ?? "";
      return card === "Step 1 of 15" && /library folders?/.test(status) && !status.startsWith("Scanning");`);
    if (ready) return;
    if (Date.now() > deadline) throw new Error("the tour or the library never showed");
    await new Promise((wait) => setTimeout(wait, 50));
  }
}

const tourFolder = makeBenchFolder("velic-bench-tour-");
const libraryFolder = makeBenchFolder("velic-film-bench-", libraryBase());
try {
  const root = join(libraryFolder, "Library");
  for (let game = 0; game < tourGames; game += 1) {
    const gameFolder = join(root, `${2020 + (game % 6)}-${21 + (game % 6)}`, `${game + 1} Opponent ${game + 1}`);
    mkdirSync(gameFolder, { recursive: true });
    writeFileSync(join(gameFolder, "Wide - Clip 001.mp4"), "");
  }
  const home = join(tourFolder, "app-home");
  const seed = await startProgram("app", { home });
  await seed.app.driver.executeScript(
    `localStorage.setItem("morvane.settings", JSON.stringify({ version: 4, libraryRoots: arguments[0] }));
     localStorage.removeItem("velicZizi.tutorial.firstRunHandled");`,
    [root],
  );
  await stopProgram(seed);

  const changes = [];
  for (let round = 0; round < rounds; round += 1) {
    const app = await startApp({ home, newUser: true });
    try {
      await waitForTourAndLibrary(app);
      for (let step = 1; step < 15; step += 1) {
        const result = await app.driver.executeAsyncScript(nextStep);
        if (result.error) throw new Error(result.error);
        changes.push(result.ms);
      }
      await app.driver.executeScript(`localStorage.removeItem("velicZizi.tutorial.firstRunHandled");`);
    } finally {
      await app.quit();
    }
  }
  const sorted = [...changes].sort((a, b) => a - b);
  console.log(
    `tour step change with ${tourGames} games in the sidebar: median ${median(changes).toFixed(1)} ms, ` +
      `slowest ${sorted.at(-1).toFixed(1)} ms, target < 50 ms (${changes.length} step changes in ${rounds} runs)`,
  );
} finally {
  removeBenchFolder(tourFolder);
  removeBenchFolder(libraryFolder);
}
