// Update benchmark, in the real window (not a test). A 100 MiB update package (BENCH_UPDATE_MIB)
// is served by a loopback HTTPS server with a test CA made by openssl, and the program, started
// with the test build's updater overrides, checks, downloads and verifies it through the page's
// bridge while the page draws frames. Figures:
//   - check + download + verification, from the page's first call to the download's answer;
//     reference: `curl` fetching the same file from the same server (in turns, same run);
//   - verification: from the "Finished" event, which the program sends when the transfer has
//     ended and the signature check begins (the file is hashed as it arrives), to the verified
//     answer (target < 1 s);
//   - the page's longest frame while progress events arrive (target: none over 50 ms);
//   - the guided tour's step change with a library of 300 games in the sidebar, measured by
//     bench/tour.mjs as bench/tour-step.mjs measures it (target < 50 ms).
// Needs a test build (scripts/test, or scripts/build with -DVELIC_TEST_HOOKS=ON).
//
//   node bench/updates-tour.mjs     (BENCH_ROUNDS, default 3; BENCH_SMOKE=1: 2 MiB, 20 games, one round)
import { spawnSync } from "node:child_process";
import { closeSync, mkdirSync, openSync, readFileSync, writeFileSync, writeSync } from "node:fs";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { randomBytes } from "node:crypto";
import { startApp } from "../e2e/harness.mjs";
import { makeCertificates, makeMinisignKey, startServer } from "../e2e/updateFixtures.mjs";
import { benchRounds, comparisonLine, FigureError, finishFigures, makeBenchFolder, printFigure, removeBenchFolder, sized, valueLine } from "./window.mjs";
import { measureTourSteps, printTourSteps } from "./tour.mjs";

const rounds = benchRounds(3);
const packageMiB = Number(process.env.BENCH_UPDATE_MIB ?? sized(100, 2));
const tourGames = sized(300, 20);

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
      if (message.message.event === "Progress") { progressEvents += 1; times.lastProgress = performance.now(); }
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
      if (times.finished === undefined) return finish({ error: "the download answered without a Finished event" });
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
  printFigure(() => comparisonLine(`check, download and verification of ${packageMiB} MiB`, "ms", ours, reference, { target: "≤ 1.3" }));
  printFigure(() =>
    valueLine(
      `verification of ${packageMiB} MiB (from the Finished event, sent as the transfer ends and the signature check begins, to the verified answer)`,
      "ms",
      verification,
      { target: "< 1000 ms" },
    ),
  );
  printFigure(() => valueLine("longest page frame while progress events arrive", "ms", frames, { target: "≤ 50 ms" }));
  printFigure(() => {
    if (events.some((count) => count === 0)) throw new FigureError("progress events per download: a download sent none");
    return valueLine("progress events per download", "events", events);
  });
} finally {
  server?.stop();
  removeBenchFolder(folder);
}

// ---- the guided tour -------------------------------------------------------------------------

printTourSteps(await measureTourSteps({ rounds, games: tourGames }), tourGames);
finishFigures();
