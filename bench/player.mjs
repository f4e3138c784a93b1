// Player benchmark, in the real window under Xvfb (not part of the test run). A generated game
// (twenty 1080p 30 fps 10 s clips in two angles, one 20-minute 720p source video with its index
// at the end of the file, and a breakdown of 2,000 rows) is opened in Velic Zizi and driven from
// the keyboard and the scrub slider; the reference is a bare <video> element in the reference view
// (bench/reference_view.c) loading the same files from range_reference_server.py, a sendfile
// server over the same loopback, doing the same steps directly. Both play muted: the reference
// view lets a page start media by itself only when muted. Per run, in both programs:
//  - clip switch: from the Right tap's key-up (ours) or setting the source (reference) to the new
//    clip's first presented frame;
//  - seek: setting the scrub slider (ours) or currentTime (reference) to `seeked` with a frame
//    there shown, within a clip and in the 20-minute source; a +30 s Time-mode jump from 5 s
//    before the end of the last clip into the source (ours), against loading the source and
//    seeking it to 25 s (reference);
//  - held fast forward: Right held 3 s (ours) on a 1080p clip, against a freshly loaded bare
//    <video> of the same clip set to playbackRate 3 and playing 3 s (reference): media time
//    against wall time, the longest gap between time updates, dropped frames; a reference that
//    does not advance is an error, never a ratio;
//  - Left hold: the interval between its backward steps and whether seeks pile up (reference: a
//    bare element stepped back 0.35 s every 80 ms);
//  - page cost: during 3 s of playback, the table rows a time update rendered (ours) and the
//    longest main-thread task, or the longest gap between animation frames where WebKit has no
//    "longtask" entries.
// A frame counts as presented at its requestVideoFrameCallback where WebKitGTK has it, else at
// the first animation frame after `playing` with currentTime advancing.
// Everything is written under one temporary folder that is removed at the end.
// Usage: node bench/player.mjs [--rounds N]   (BENCH_ROUNDS, default 3; --rounds 1 is the quick mode;
// BENCH_SMOKE=1: 8 small clips, a 2-minute source, 50 rows, one round)
import { spawnSync } from "node:child_process";
import { linkSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import {
  alternate,
  benchRounds,
  buildReference,
  checkValues,
  comparisonLine,
  FigureError,
  filmTreeBase,
  finishFigures,
  firstContentfulPaint,
  makeBenchFolder,
  median,
  printFigure,
  removeBenchFolder,
  sized,
  smoke,
  startProgram,
  stopProgram,
} from "./window.mjs";
import { startReferenceServer } from "./range_server.mjs";

const rounds = benchRounds(3);
const clipCount = sized(20, 8);
const clipSeconds = 10;
const clipSize = sized("1920x1080", "640x360");
const sourceSize = sized("1280x720", "320x180");
const sourceMinutes = sized(20, 2);
const breakdownRows = sized(2000, 50);
const switchCount = sized(6, 2);
const clipSeekTargets = sized([6.2, 1.6, 7.4, 3.1, 4.8], [6.2, 1.6]);
const sourceSeekShares = sized([0.37, 0.81, 0.12, 0.64, 0.95, 0.28], [0.37, 0.81]);
const holdMs = 3000;
const leftHoldMs = 1500;
const playbackWindowMs = sized(3000, 1000);
const stepLimit = 30_000;

function ffmpeg(args) {
  const result = spawnSync("ffmpeg", ["-hide_banner", "-loglevel", "error", "-nostdin", "-y", ...args], { encoding: "utf8" });
  if (result.status !== 0) throw new Error(`ffmpeg failed: ${result.stderr}`);
}

const pad = (number) => String(number).padStart(3, "0");

/**
 * The game folder: one 10 s 1080p clip per angle (low-complexity test sources, x264 ultrafast,
 * a keyframe every second, the index in front as exported clips have it) linked under twenty
 * clip names each; a 20-second 720p segment joined to itself by a stream copy into the
 * 20-minute source, written without +faststart; and a breakdown whose first twenty rows match
 * the clips, the rest staying unmatched rows of the table.
 */
function makeGame(folder) {
  const media = join(folder, "media");
  mkdirSync(media);
  const angles = [
    ["Wide", "testsrc2"],
    ["Tight", "testsrc"],
  ];
  for (const [angle, source] of angles) {
    ffmpeg([
      "-f", "lavfi", "-i", `${source}=size=${clipSize}:rate=30:duration=${clipSeconds}`,
      "-f", "lavfi", "-t", String(clipSeconds), "-i", "sine=frequency=440:sample_rate=48000",
      "-c:v", "libx264", "-preset", "ultrafast", "-crf", "30", "-g", "30", "-pix_fmt", "yuv420p",
      "-c:a", "aac", "-shortest", "-movflags", "+faststart", join(media, `${angle}.mp4`),
    ]);
  }
  const segmentSeconds = 20;
  const segment = join(media, "segment.mp4");
  ffmpeg([
    "-f", "lavfi", "-i", `testsrc2=size=${sourceSize}:rate=30:duration=${segmentSeconds}`,
    "-f", "lavfi", "-t", String(segmentSeconds), "-i", "sine=frequency=330:sample_rate=48000",
    "-c:v", "libx264", "-preset", "ultrafast", "-crf", "32", "-g", "60", "-keyint_min", "60", "-sc_threshold", "0",
    "-pix_fmt", "yuv420p", "-c:a", "aac", segment,
  ]);
  const list = join(media, "segments.txt");
  writeFileSync(list, Array.from({ length: (sourceMinutes * 60) / segmentSeconds }, () => `file '${segment}'`).join("\n"));

  const library = join(folder, "film");
  const game = join(library, "2024 Season", "1 Bench Game");
  mkdirSync(game, { recursive: true });
  const source = join(game, "Full Game.mp4");
  ffmpeg(["-f", "concat", "-safe", "0", "-i", list, "-c", "copy", source]);
  for (let clip = 1; clip <= clipCount; clip += 1) {
    for (const [angle] of angles) linkSync(join(media, `${angle}.mp4`), join(game, `${angle} - Clip ${pad(clip)}.mp4`));
  }
  const odk = ["O", "D", "K"];
  const lines = ["PLAY #,ODK,DN,DIST"];
  for (let row = 1; row <= breakdownRows; row += 1) lines.push(`${row},${odk[row % 3]},${(row % 4) + 1},${(row % 10) + 1}`);
  writeFileSync(join(game, "plays.csv"), lines.join("\n") + "\n");
  return { library, game, clip: join(media, "Wide.mp4"), source, sourceSeconds: sourceMinutes * 60 };
}

// ---- in the page --------------------------------------------------------------------------

// Installed once per page: measuring steps, each armed by `arm` and awaited by `result`.
const pageHelpers = `
if (!window.__bench) {
  const now = () => performance.now();
  const frameCallbacks = "requestVideoFrameCallback" in HTMLVideoElement.prototype;
  const longTasks = typeof PerformanceObserver !== "undefined" && (PerformanceObserver.supportedEntryTypes || []).includes("longtask");
  const once = (target, name) => new Promise((resolve) => target.addEventListener(name, resolve, { once: true }));
  const playerVideo = () => document.querySelector(".player-panel video") || document.querySelector("video.bench-video");

  // The first frame presented after this call whose media time passes accept.
  function frameWhere(video, accept) {
    return new Promise((resolve) => {
      if (frameCallbacks) {
        const check = (at, metadata) => (accept(metadata.mediaTime) ? resolve({ at: now(), mediaTime: metadata.mediaTime }) : video.requestVideoFrameCallback(check));
        video.requestVideoFrameCallback(check);
        return;
      }
      let playing = !video.paused && video.readyState >= 3;
      video.addEventListener("playing", () => { playing = true; }, { once: true });
      const start = video.currentTime;
      const poll = () => {
        if (playing && video.currentTime !== start && accept(video.currentTime)) resolve({ at: now(), mediaTime: video.currentTime });
        else requestAnimationFrame(poll);
      };
      requestAnimationFrame(poll);
    });
  }

  // A seek to target: seeked, and a frame within half a second before to 3 s after it shown.
  // A paused element need not present its frame again (WebKit does not always), so there seeked
  // and the next animation frame count; only the seeks that set positions up are made paused.
  function seekDone(video, target) {
    const frame = video.paused
      ? once(video, "seeked").then(() => new Promise((resolve) => requestAnimationFrame(() => resolve({ at: now() }))))
      : frameWhere(video, (time) => time > target - 0.5 && time < target + 3);
    return Promise.all([once(video, "seeked"), frame]).then(([, shown]) => shown.at);
  }

  // Which table rows rendered: React keeps each element's latest props on the element and
  // replaces that object whenever the row's component renders it anew.
  function rowProps() {
    const rows = [...document.querySelectorAll("tbody tr")];
    const key = rows.length ? Object.keys(rows[0]).find((name) => name.startsWith("__reactProps$")) : undefined;
    return new Map(rows.map((row) => [row, key ? row[key] : null]));
  }
  function renderedRows(before) {
    let count = 0;
    for (const [row, props] of rowProps()) if (!before.has(row) || before.get(row) !== props) count += 1;
    return count;
  }

  // The longest main-thread task (or the longest gap between animation frames) and the time
  // updates while it runs, for ms milliseconds.
  function watchPlayback(video, ms) {
    return new Promise((resolve) => {
      let longest = 0;
      let observer = null;
      let last = now();
      let frames = true;
      if (longTasks) {
        observer = new PerformanceObserver((list) => { for (const entry of list.getEntries()) longest = Math.max(longest, entry.duration); });
        observer.observe({ type: "longtask" });
      } else {
        const frame = (at) => {
          longest = Math.max(longest, at - last);
          last = at;
          if (frames) requestAnimationFrame(frame);
        };
        requestAnimationFrame((at) => { last = at; requestAnimationFrame(frame); });
      }
      let updates = 0;
      const counted = () => { updates += 1; };
      video.addEventListener("timeupdate", counted);
      const before = rowProps();
      const startTime = video.currentTime;
      setTimeout(() => {
        frames = false;
        observer?.disconnect();
        video.removeEventListener("timeupdate", counted);
        resolve({ longest, updates, rows: renderedRows(before), advanced: video.currentTime - startTime, paused: video.paused });
      }, ms);
    });
  }

  // Time updates, rate changes and playback quality while a fast forward runs.
  function watchFastForward(video, { until }) {
    return new Promise((resolve) => {
      const samples = [];
      let start = null;
      let end = null;
      const quality = () => (video.getVideoPlaybackQuality ? video.getVideoPlaybackQuality() : null);
      const onTime = () => { if (start !== null && end === null) samples.push([now(), video.currentTime]); };
      const onRate = () => {
        if (video.playbackRate === 3 && start === null) start = { at: now(), time: video.currentTime, quality: quality() };
        else if (video.playbackRate !== 3 && start !== null && end === null) {
          end = { at: now(), time: video.currentTime, quality: quality() };
          finish();
        }
      };
      video.addEventListener("timeupdate", onTime);
      video.addEventListener("ratechange", onRate);
      if (video.playbackRate === 3) onRate();
      const limit = setTimeout(finish, until);
      function finish() {
        clearTimeout(limit);
        video.removeEventListener("timeupdate", onTime);
        video.removeEventListener("ratechange", onRate);
        if (!start) return resolve({ error: "the rate never became 3" });
        end = end || { at: now(), time: video.currentTime, quality: quality() };
        const points = [[start.at, start.time], ...samples, [end.at, end.time]];
        let gap = 0;
        for (let index = 1; index < points.length - 1; index += 1) gap = Math.max(gap, points[index][0] - points[index - 1][0]);
        const wall = (end.at - start.at) / 1000;
        const dropped = start.quality && end.quality && end.quality.totalVideoFrames > start.quality.totalVideoFrames
          ? (end.quality.droppedVideoFrames - start.quality.droppedVideoFrames) / (end.quality.totalVideoFrames - start.quality.totalVideoFrames)
          : null;
        const frames = (point) => point.quality && { total: point.quality.totalVideoFrames, dropped: point.quality.droppedVideoFrames };
        resolve({ speed: (end.time - start.time) / wall, wall, longestGap: gap, dropped, updates: samples.length, frames: [frames(start), frames(end)] });
      }
    });
  }

  // The backward steps of a hold: when each seek began, and how many ended.
  function watchSteps(video, { until }) {
    return new Promise((resolve) => {
      const seeks = [];
      const ended = [];
      const onSeeking = () => seeks.push(now());
      const onSeeked = () => ended.push(now());
      video.addEventListener("seeking", onSeeking);
      video.addEventListener("seeked", onSeeked);
      window.__benchStepsStop = () => {
        // Once the steps stop, the last seek ends: how long after the last step that takes.
        const stoppedAt = now();
        const settle = new Promise((done) => {
          const check = () => (!video.seeking ? done(now()) : requestAnimationFrame(check));
          check();
        });
        settle.then((settled) => {
          video.removeEventListener("seeking", onSeeking);
          video.removeEventListener("seeked", onSeeked);
          const intervals = seeks.slice(1).map((at, index) => at - seeks[index]);
          resolve({ steps: seeks.length, ended: ended.length, intervals, settle: settled - Math.max(seeks[seeks.length - 1] ?? stoppedAt, 0), time: video.currentTime });
        });
      };
      setTimeout(() => window.__benchStepsStop && window.__benchStepsStop(), until);
    });
  }

  window.__bench = { now, once, playerVideo, frameWhere, seekDone, rowProps, renderedRows, watchPlayback, watchFastForward, watchSteps, frameCallbacks, longTasks };
}`;

/** Runs `body` (the text of an async function of __bench and the arguments) and waits for its answer. */
async function inPage(app, body, ...args) {
  await app.driver.executeScript(pageHelpers);
  return app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
    const args = [...arguments].slice(0, -1);
    const limit = setTimeout(() => done({ error: "no answer within ${stepLimit} ms" }), ${stepLimit});
    (async (bench, ...args) => { ${body} })(window.__bench, ...args).then(
      (value) => { clearTimeout(limit); done(value); },
      (error) => { clearTimeout(limit); done({ error: String(error && error.message || error) }); });`,
    ...args,
  );
}

/** Arms a step in the page: its answer is kept in window.__benchPending until `collect`. */
async function arm(app, body, ...args) {
  await app.driver.executeScript(pageHelpers);
  await app.driver.executeScript(
    `const args = [...arguments];
    window.__benchPending = (async (bench, ...args) => { ${body} })(window.__bench, ...args).catch((error) => ({ error: String(error && error.message || error) }));`,
    ...args,
  );
}

async function collect(app) {
  return inPage(app, "return await window.__benchPending;");
}

// WebDriver's key values (as selenium-webdriver's Key names them).
const Key = { ARROW_LEFT: "\uE012", ARROW_RIGHT: "\uE014", SPACE: "\uE00D" };

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- Velic Zizi ---------------------------------------------------------------------------

const readPlayer = `
  const panel = document.querySelector("section.player-panel");
  const video = panel && panel.querySelector("video");
  if (!video) return null;
  return {
    src: (video.querySelector("source") && video.querySelector("source").getAttribute("src")) || "",
    time: video.currentTime,
    paused: video.paused,
    counter: (panel.querySelector(".overlay-clip-counter") || {}).textContent || "",
    mode: (panel.querySelector('[aria-label="Navigation mode"] button[aria-pressed="true"]') || {}).textContent || "",
    status: (panel.querySelector(".playback-status") || {}).textContent || "",
    error: (panel.querySelector(".player-video-error") || {}).textContent || "",
    readyState: video.readyState,
  };`;

async function waitForPlayer(app, condition, message, timeout = 60_000) {
  let read = null;
  try {
    await app.driver.wait(
      async () => {
        read = await app.driver.executeScript(readPlayer);
        return Boolean(read) && (await app.driver.executeScript(`const read = arguments[0]; return ${condition};`, read));
      },
      timeout,
      message,
    );
  } catch (error) {
    error.message = `${error.message}\nthe player showed last: ${JSON.stringify(read)}`;
    throw error;
  }
  return read;
}

async function tap(app, key) {
  await app.driver.actions().keyDown(key).pause(60).keyUp(key).perform();
  await app.driver.actions().clear();
}

async function setMode(app, mode) {
  await app.driver.executeScript(
    `const button = [...document.querySelectorAll('[aria-label="Navigation mode"] button')].find((item) => item.textContent.trim() === arguments[0]);
    if (button && button.getAttribute("aria-pressed") !== "true") button.click();
    document.activeElement && document.activeElement.blur();`,
    mode,
  );
  await waitForPlayer(app, `read.mode === ${JSON.stringify(mode)}`, `the player did not switch to ${mode} mode`);
}

/** Clicks the table row of that clip number and waits until its video plays. */
async function playRow(app, number, srcPattern) {
  await app.driver.executeScript(
    `const row = [...document.querySelectorAll("tbody tr")].find((item) => item.querySelector(".clip-number-cell")?.textContent.trim() === String(arguments[0]));
    if (!row) throw new Error("no row shows clip " + arguments[0]);
    row.click();
    document.activeElement && document.activeElement.blur();`,
    number,
  );
  return waitForPlayer(app, `${srcPattern}.test(read.src) && read.time > 0.1 && !read.paused`, `the row of clip ${number} did not play`);
}

const sliderSeek = `
  const [target] = args;
  const video = bench.playerVideo();
  const slider = document.querySelector("input.player-progress");
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
  const begin = bench.now();
  const done = bench.seekDone(video, target);
  setValue.call(slider, String(target));
  slider.dispatchEvent(new Event("input", { bubbles: true }));
  return (await done) - begin;`;

/** Seeks through the slider to each target, a little apart; answers the times in ms. */
async function sliderSeeks(app, targets) {
  const times = [];
  for (const target of targets) {
    const ms = await inPage(app, sliderSeek, target);
    if (ms?.error) throw new Error(`seek to ${target} s: ${ms.error}`);
    times.push(ms);
    await pause(300);
  }
  return times;
}

// Armed before a Right tap: from its key-up to the first frame of the clip it loads (whose
// media time passes the check), and how many table rows rendered meanwhile.
const afterKeyUp = `
  const [minimum, maximum] = args;
  const before = bench.rowProps();
  let keyUp = null;
  const onKeyUp = (event) => { if (event.key === "ArrowRight" && keyUp === null) keyUp = bench.now(); };
  window.addEventListener("keyup", onKeyUp, true);
  const video = await new Promise((resolve) => {
    const onLoadStart = (event) => {
      if (event.target !== bench.playerVideo() || keyUp === null) return;
      document.removeEventListener("loadstart", onLoadStart, true);
      resolve(event.target);
    };
    document.addEventListener("loadstart", onLoadStart, true);
  });
  const loaded = bench.now();
  const metadata = bench.once(video, "loadedmetadata").then(bench.now);
  const shown = await bench.frameWhere(video, (time) => time >= minimum && time < maximum);
  window.removeEventListener("keyup", onKeyUp, true);
  const source = video.querySelector("source");
  return {
    ms: shown.at - keyUp,
    phases: [loaded - keyUp, (await metadata) - loaded, shown.at - (await metadata)],
    rows: bench.renderedRows(before),
    src: source ? source.getAttribute("src") : video.currentSrc,
  };`;

async function measureApp(program, game) {
  const { app } = program;
  const figures = {};
  await waitForPlayer(app, "read.src !== ''", "the game was not reopened");
  // Muted like the reference, which the reference view lets start only muted.
  await app.driver.executeScript(
    `document.querySelector('section.player-panel button[aria-label="Mute audio"]')?.click();
    document.activeElement && document.activeElement.blur();`,
  );
  await setMode(app, "Clips");

  // Clip switches.
  await playRow(app, 1, "/Clip%20001/");
  const switches = [];
  const switchRows = [];
  const switchPhases = [];
  for (let index = 0; index < switchCount; index += 1) {
    await pause(400);
    await arm(app, afterKeyUp, 0, 1e9);
    await tap(app, Key.ARROW_RIGHT);
    const result = await collect(app);
    if (result?.error) throw new Error(`clip switch ${index + 1}: ${result.error}`);
    if (!/Clip%20/.test(result.src)) throw new Error(`clip switch ${index + 1} loaded ${result.src}`);
    switches.push(result.ms);
    switchPhases.push(result.phases);
    switchRows.push(result.rows);
  }
  figures.clipSwitch = median(switches);
  figures.switchPhases = medianPhases(switchPhases);
  figures.switchRows = median(switchRows);

  // Seeks within the clip now playing.
  await waitForPlayer(app, "read.time > 0.2", "the last switched clip does not play");
  figures.clipSeek = median(await sliderSeeks(app, clipSeekTargets));

  // Held fast forward from the clip's start.
  await app.driver.actions().sendKeys("r").perform();
  await waitForPlayer(app, "!read.paused && read.time < 1", "R did not restart the clip");
  await pause(200);
  await arm(app, "return bench.watchFastForward(bench.playerVideo(), { until: args[0] });", holdMs + 3000);
  await app.driver.actions().keyDown(Key.ARROW_RIGHT).pause(holdMs).keyUp(Key.ARROW_RIGHT).perform();
  await app.driver.actions().clear();
  const forward = await collect(app);
  if (forward?.error) throw new Error(`fast forward: ${forward.error}`);
  if (process.env.BENCH_VERBOSE) console.log("ours fast forward", JSON.stringify(forward));
  Object.assign(figures, { speed: forward.speed, longestGap: forward.longestGap, dropped: forward.dropped });

  // Left hold from 9 s on the paused clip. The hold may have run into the next clip: Space only
  // once a clip plays steadily again (a Space while the next one starts can be lost).
  await waitForPlayer(app, "!read.paused && read.readyState >= 3 && read.time > 0.2", "no clip played on after fast forward");
  await pause(300);
  await app.driver.actions().sendKeys(Key.SPACE).perform();
  await waitForPlayer(app, "read.paused", "Space did not pause");
  await sliderSeeks(app, [9]);
  await arm(app, "return bench.watchSteps(bench.playerVideo(), { until: args[0] });", leftHoldMs + 5000);
  await app.driver.actions().keyDown(Key.ARROW_LEFT).pause(leftHoldMs).keyUp(Key.ARROW_LEFT).perform();
  await app.driver.actions().clear();
  await app.driver.executeScript("window.__benchStepsStop && window.__benchStepsStop()");
  const steps = await collect(app);
  if (steps?.error) throw new Error(`Left hold: ${steps.error}`);
  Object.assign(figures, stepFigures(steps));

  // Page cost while the clip plays from its start.
  await app.driver.actions().sendKeys("r").perform();
  await waitForPlayer(app, "!read.paused && read.time < 1", "R did not restart the clip");
  await pause(300);
  const watched = await inPage(app, "return bench.watchPlayback(bench.playerVideo(), args[0]);", playbackWindowMs);
  if (watched?.error) throw new Error(`playback: ${watched.error}`);
  Object.assign(figures, { longestTask: watched.longest, renderedRows: watched.rows, timeUpdates: watched.updates });

  // Seeks in the 20-minute source.
  // The source is the last row: a Left tap on the first row wraps to it.
  await playRow(app, 1, "/Clip%20001/");
  await tap(app, Key.ARROW_LEFT);
  await waitForPlayer(app, "/Full%20Game/.test(read.src) && read.time > 0.1 && !read.paused", "a Left tap on the first row did not play the source");
  figures.sourceSeek = median(await sliderSeeks(app, sourceSeekShares.map((share) => Math.round(share * game.sourceSeconds * 20) / 20)));

  // A +30 s Time-mode jump from 5 s before the end of the last clip runs on 25 s into the source.
  await tap(app, Key.ARROW_LEFT);
  await waitForPlayer(app, `/Clip%20${pad(clipCount)}/.test(read.src) && read.time > 0.1 && !read.paused`, "a Left tap on the source did not play the last clip");
  await setMode(app, "Time");
  await sliderSeeks(app, [clipSeconds - 5]);
  await arm(app, afterKeyUp, 24.5, 28);
  await tap(app, Key.ARROW_RIGHT);
  const carried = await collect(app);
  if (carried?.error) throw new Error(`+30 s jump: ${carried.error}`);
  if (!/Full%20Game/.test(carried.src)) throw new Error(`the +30 s jump loaded ${carried.src}`);
  figures.carry = carried.ms;
  figures.carryPhases = carried.phases;
  await setMode(app, "Clips");
  return figures;
}

/** Per phase, the median over several measurements of [phase, phase, phase]. */
function medianPhases(list) {
  return list[0].map((_, phase) => median(list.map((phases) => phases[phase])));
}

function stepFigures(steps) {
  const sorted = [...steps.intervals].sort((a, b) => a - b);
  const share = (part) => sorted[Math.min(sorted.length - 1, Math.floor(part * sorted.length))] ?? 0;
  // A queue of seeks would show as steps whose seeks never end and a long wait after the last.
  return { stepInterval: median(steps.intervals), stepLow: share(0.1), stepHigh: share(0.9), stepCount: steps.steps, stepsEnded: steps.ended, settle: steps.settle };
}

// ---- the reference ------------------------------------------------------------------------

const referenceVideo = `
  let video = document.querySelector("video.bench-video");
  if (!video) {
    video = document.createElement("video");
    video.className = "bench-video";
    // The reference view lets a page start only muted media by itself; the player is muted too.
    video.muted = true;
    video.style.cssText = "position:fixed;left:0;top:0;width:960px;height:540px;background:#000";
    document.body.appendChild(video);
  }`;

const referenceLoad = `${referenceVideo}
  const [source, seekTo, minimum, maximum] = args;
  video.pause();
  const begin = bench.now();
  // Registered once the element has let go of the last source, as in the player.
  let loaded = null;
  const metadata = bench.once(video, "loadedmetadata").then(bench.now);
  const shown = bench.once(video, "loadstart").then(() => {
    loaded = bench.now();
    return bench.frameWhere(video, (time) => time >= minimum && time < maximum);
  });
  video.src = source;
  if (seekTo !== null) video.addEventListener("loadedmetadata", () => { video.currentTime = seekTo; }, { once: true });
  video.play().catch(() => {});
  const at = (await shown).at;
  return { ms: at - begin, phases: [loaded - begin, (await metadata) - loaded, at - (await metadata)] };`;

const referenceSeek = `
  const [target] = args;
  const video = bench.playerVideo();
  const begin = bench.now();
  const done = bench.seekDone(video, target);
  video.currentTime = target;
  return (await done) - begin;`;

async function referenceSeeks(app, targets) {
  const times = [];
  for (const target of targets) {
    const ms = await inPage(app, referenceSeek, target);
    if (ms?.error) throw new Error(`reference seek to ${target} s: ${ms.error}`);
    times.push(ms);
    await pause(300);
  }
  return times;
}

async function measureReference(program, game, servers) {
  const { app } = program;
  const figures = {};
  const clipUrl = (index) => `${servers.clip.origin}/Wide%20-%20Clip%20${pad(index)}.mp4`;

  const loads = [];
  for (let index = 1; index <= switchCount + 1; index += 1) {
    const load = await inPage(app, referenceLoad, clipUrl(index), null, 0, 1e9);
    if (load?.error) throw new Error(`reference clip load: ${load.error}`);
    if (index > 1) loads.push(load);
    await pause(400);
  }
  figures.clipSwitch = median(loads.map((load) => load.ms));
  figures.switchPhases = medianPhases(loads.map((load) => load.phases));
  figures.switchRows = 0;
  figures.clipSeek = median(await referenceSeeks(app, clipSeekTargets));

  // A fresh copy of the clip set to rate 3 and played from its start: media time per wall time
  // over the hold, from the first time update at rate 3 on.
  const forward = await inPage(
    app,
    `${referenceVideo}
    const [source, hold] = args;
    video.pause();
    video.defaultPlaybackRate = 3;
    video.playbackRate = 3;
    video.src = source;
    const playing = bench.once(video, "playing");
    await video.play();
    await playing;
    while (video.currentTime < 0.1) await bench.once(video, "timeupdate");
    const watching = bench.watchFastForward(video, { until: hold + 3000 });
    await new Promise((resolve) => setTimeout(resolve, hold));
    video.defaultPlaybackRate = 1;
    video.playbackRate = 1;
    return await watching;`,
    `${servers.clip.origin}/forward/Wide%20-%20Clip%20${pad(1)}.mp4`,
    holdMs - 220,
  );
  if (forward?.error) throw new Error(`reference fast forward: ${forward.error}`);
  if (process.env.BENCH_VERBOSE) console.log("reference fast forward", JSON.stringify(forward));
  Object.assign(figures, { speed: forward.speed, longestGap: forward.longestGap, dropped: forward.dropped });

  // From 9 s of a freshly loaded copy: a paused element that has just played at rate 3 does not
  // always answer a seek in WebKit.
  const positioned = await inPage(app, referenceLoad, clipUrl(clipCount + 1), 9, 8.5, 12);
  if (positioned?.error) throw new Error(`reference load at 9 s: ${positioned.error}`);
  await inPage(app, "const video = bench.playerVideo(); video.pause(); return true;");
  await pause(300);
  const steps = await inPage(
    app,
    `const video = bench.playerVideo();
    const watching = bench.watchSteps(video, { until: args[0] + 5000 });
    const step = () => { video.currentTime = Math.max(0, video.currentTime - 0.35); };
    step();
    const timer = setInterval(step, 80);
    await new Promise((resolve) => setTimeout(resolve, args[0]));
    clearInterval(timer);
    window.__benchStepsStop();
    return await watching;`,
    leftHoldMs - 220,
  );
  if (steps?.error) throw new Error(`reference steps: ${steps.error}`);
  Object.assign(figures, stepFigures(steps));

  await inPage(app, "const video = bench.playerVideo(); video.currentTime = 0; await video.play(); return true;");
  await pause(300);
  const watched = await inPage(app, "return bench.watchPlayback(bench.playerVideo(), args[0]);", playbackWindowMs);
  Object.assign(figures, { longestTask: watched.longest, renderedRows: 0, timeUpdates: watched.updates });

  const sourceUrl = `${servers.source.origin}/Full%20Game.mp4`;
  const opened = await inPage(app, referenceLoad, sourceUrl, null, 0, 1e9);
  if (opened?.error) throw new Error(`reference source load: ${opened.error}`);
  figures.sourceSeek = median(await referenceSeeks(app, sourceSeekShares.map((share) => Math.round(share * game.sourceSeconds * 20) / 20)));

  const carried = await inPage(app, referenceLoad, `${servers.source.origin}/again/Full%20Game.mp4`, 25, 24.5, 28);
  if (carried?.error) throw new Error(`reference source load at 25 s: ${carried.error}`);
  figures.carry = carried.ms;
  figures.carryPhases = carried.phases;
  await inPage(app, "const video = bench.playerVideo(); video.pause(); return true;");
  return figures;
}

// ---- the run ------------------------------------------------------------------------------

const folder = makeBenchFolder("velic-bench-player-", filmTreeBase());
const servers = {};
try {
  const referenceBinary = buildReference(folder);
  const madeAt = Date.now();
  const game = makeGame(folder);
  console.log(
    `made the game in ${((Date.now() - madeAt) / 1000).toFixed(0)} s: ${clipCount} clips × 2 angles (${clipSize} 30 fps, ${clipSeconds} s), ` +
      `a ${sourceMinutes}-minute ${sourceSize} source (index at the end), ${breakdownRows} breakdown rows`,
  );
  for (const [name, path] of [["clip", game.clip], ["source", game.source]]) {
    const server = await startReferenceServer(path);
    servers[name] = { ...server, origin: new URL(server.url).origin };
  }
  const home = (kind) => join(folder, `${kind}-home`);
  const options = (kind) => ({ home: home(kind), referenceBinary });

  // Stores the library, opens the game once (it reopens by itself at every later start) and
  // warms both programs' caches.
  const warmUp = async (kind) => {
    if (kind === "app") {
      const first = await startProgram("app", options("app"));
      try {
        await first.app.driver.executeScript(
          `localStorage.setItem("morvane.settings", JSON.stringify({ version: 4, libraryRoots: [arguments[0]] }));`,
          game.library,
        );
      } finally {
        await stopProgram(first);
      }
      const second = await startProgram("app", options("app"));
      try {
        await second.app.driver.wait(
          () =>
            second.app.driver.executeScript(
              `const title = [...document.querySelectorAll(".library-game-title")].find((item) => item.textContent.trim() === "1 Bench Game");
              title?.click();
              return Boolean(title);`,
            ),
          60_000,
          "the game is not listed",
        );
        await waitForPlayer(second.app, "read.src !== '' && read.time > 0.2", "the game did not open and play");
      } finally {
        await stopProgram(second);
      }
      return;
    }
    const program = await startProgram("reference", options("reference"));
    try {
      await firstContentfulPaint(program);
      await inPage(program.app, referenceLoad, `${servers.clip.origin}/warm.mp4`, null, 0, 1e9);
    } finally {
      await stopProgram(program);
    }
  };

  const results = await alternate(
    rounds,
    async (kind) => {
      const program = await startProgram(kind, options(kind));
      try {
        await firstContentfulPaint(program);
        await program.app.driver.manage().setTimeouts({ script: stepLimit + 5000 });
        return kind === "app" ? await measureApp(program, game) : await measureReference(program, game, servers);
      } finally {
        await stopProgram(program);
      }
    },
    { warmUp },
  );

  const probe = await (async () => {
    const program = await startProgram("reference", options("reference"));
    try {
      await program.app.driver.executeScript(pageHelpers);
      return await program.app.driver.executeScript("return { frames: window.__bench.frameCallbacks, longTasks: window.__bench.longTasks };");
    } finally {
      await stopProgram(program);
    }
  })();
  const ours = (key) => results.app.map((run) => run[key]);
  const theirs = (key) => results.reference.map((run) => run[key]);
  const spread = (values, digits = 0) => `${median(values).toFixed(digits)} (${Math.min(...values).toFixed(digits)}–${Math.max(...values).toFixed(digits)})`;
  const compare = (label, unit, key, options) => printFigure(() => comparisonLine(label, unit, ours(key), theirs(key), options));
  console.log(
    `frames counted ${probe.frames ? "at requestVideoFrameCallback" : "at the first animation frame with currentTime advancing after playing"}; ` +
      `median (range) of ${rounds} run(s)`,
  );
  compare("clip switch, Right key-up to the new clip's first frame (median of " + switchCount + ")", "ms", "clipSwitch", { target: "< 250 ms and ratio ≤ 1.3" });
  const phaseLine = (label, key) => {
    const phase = (runs, index) => median(runs.map((run) => run[key][index])).toFixed(0);
    const text = (runs) => `${phase(runs, 0)} + ${phase(runs, 1)} + ${phase(runs, 2)} ms`;
    console.log(`  ${label}, to load() + to metadata + to the frame: ours ${text(results.app)}, reference ${text(results.reference)}`);
  };
  phaseLine("clip switch", "switchPhases");
  compare("seek within a clip, to seeked with its frame shown (median of " + clipSeekTargets.length + ")", "ms", "clipSeek", { target: "< 150 ms" });
  compare(`seek in the ${sourceMinutes}-minute source (median of ${sourceSeekShares.length})`, "ms", "sourceSeek", { target: "< 300 ms" });
  compare("+30 s jump carried into the next row (reference: load and seek to 25 s)", "ms", "carry", { target: "< 400 ms" });
  phaseLine("+30 s jump", "carryPhases");
  compare("held fast forward, media time per wall time (reference: a bare <video> at playbackRate 3)", "×", "speed", { digits: 2, target: "2.7–3.3" });
  compare("held fast forward, longest gap between time updates", "ms", "longestGap", { target: "< 300 ms" });
  printFigure(() => {
    const label = "held fast forward, dropped frames";
    const percent = (values) => values.map((value) => value * 100);
    // WebKit builds whose media pipeline does not count frames keep getVideoPlaybackQuality's
    // counts still for every element: then there is no figure, for either side. Counts missing on
    // one side only are a fault of that run.
    const uncounted = (values) => values.some((value) => value === null);
    if (uncounted(ours("dropped")) && uncounted(theirs("dropped"))) {
      return `${label}: not counted here (getVideoPlaybackQuality's frame counts did not advance during the hold, ours nor the reference's)`;
    }
    for (const [name, values] of [["ours", ours("dropped")], ["the reference", theirs("dropped")]]) {
      if (uncounted(values)) throw new FigureError(`${label}: getVideoPlaybackQuality gave ${name} no frame counts`);
    }
    return `${label}: ours ${spread(percent(ours("dropped")), 1)} %, reference ${spread(percent(theirs("dropped")), 1)} %${smoke ? "" : ", target < 15 %"}`;
  });
  compare("Left hold, interval between steps (median)", "ms", "stepInterval", { target: "80 ± 20 ms" });
  console.log(`  Left hold, 10th–90th percentile of the step interval: ours ${spread(ours("stepLow"))}–${spread(ours("stepHigh"))} ms, reference ${spread(theirs("stepLow"))}–${spread(theirs("stepHigh"))} ms`);
  console.log(
    `  Left hold, seeks ended of seeks begun: ours ${ours("stepsEnded").join(", ")} of ${ours("stepCount").join(", ")}, reference ${theirs("stepsEnded").join(", ")} of ${theirs("stepCount").join(", ")}; ` +
      `last seek ended after the last step: ours ${spread(ours("settle"))} ms, reference ${spread(theirs("settle"))} ms (a growing queue of seeks shows as a long wait here)`,
  );
  printFigure(() => {
    checkValues("page cost: time updates during playback", ours("timeUpdates").filter((count) => count > 0));
    return (
      `page cost over ${playbackWindowMs / 1000} s of playback with ${breakdownRows} breakdown rows: table rows rendered by time updates ${spread(ours("renderedRows"))} ` +
      `(${smoke ? "" : "target 0; "}time updates meanwhile ${spread(ours("timeUpdates"))}; a clip switch renders ${spread(ours("switchRows"))}, which shows the count works)`
    );
  });
  compare(
    probe.longTasks ? "longest main-thread task during playback" : "longest gap between animation frames during playback (WebKit has no \"longtask\" entries)",
    "ms",
    "longestTask",
    { target: "< 50 ms" },
  );
  finishFigures();
} finally {
  for (const server of Object.values(servers)) server.stop();
  removeBenchFolder(folder);
}
