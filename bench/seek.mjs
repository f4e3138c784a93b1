// Seek benchmark, in the real window under Xvfb (not part of the test run). A long 1080p video
// (BENCH_SEEK_MINUTES, default 5, a keyframe every 2 s, its index at the end of the file) plays
// in a <video> element of Velic Zizi's page from the asset endpoint, and in the reference view
// (bench/reference_view.c) from range_reference_server.py, a sendfile server over the same
// loopback. Per run, each program is started, plays the video and seeks to the same positions
// in the same order; a seek's latency runs from setting currentTime to the first frame shown
// at the new position (the `seeked` event, then a video frame callback whose media time is
// there, or up to 3 s past it while it plays on). A seek without that within
// BENCH_SEEK_TIMEOUT ms (default 10,000) counts as timed out.
// Figures: time to the first frame after the source is set, median and slowest seek.
// Everything is written under one temporary folder that is removed at the end.
// Usage: node bench/seek.mjs   (BENCH_ROUNDS, default 3; BENCH_SMOKE=1: a 1-minute 180p video, three seeks, one round)
import { spawnSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import {
  alternate,
  benchRounds,
  buildReference,
  comparisonLine,
  FigureError,
  finishFigures,
  firstContentfulPaint,
  makeBenchFolder,
  median,
  printFigure,
  removeBenchFolder,
  sized,
  startProgram,
  stopProgram,
  warmStart,
} from "./window.mjs";
import { startReferenceServer } from "./range_server.mjs";

const rounds = benchRounds(3);
const minutes = Number(process.env.BENCH_SEEK_MINUTES ?? sized(5, 1));
const frameSize = sized("1920x1080", "320x180");
const seekTimeout = Number(process.env.BENCH_SEEK_TIMEOUT ?? 10_000);
const segmentSeconds = sized(20, 10);

function ffmpeg(args) {
  const result = spawnSync("ffmpeg", ["-hide_banner", "-loglevel", "error", "-nostdin", "-y", ...args], { encoding: "utf8" });
  if (result.status !== 0) throw new Error(`ffmpeg failed: ${result.stderr}`);
}

/**
 * A `minutes`-long 1080p video: one 20-second segment (x264 ultrafast, a keyframe every 2 s)
 * joined to itself by a stream copy, written without +faststart so the index is at the end.
 */
function makeLongVideo(folder) {
  const segment = join(folder, "segment.mp4");
  ffmpeg([
    "-f", "lavfi", "-i", `testsrc2=size=${frameSize}:rate=30:duration=${segmentSeconds}`,
    "-c:v", "libx264", "-preset", "ultrafast", "-crf", "30", "-g", "60", "-keyint_min", "60", "-sc_threshold", "0",
    "-pix_fmt", "yuv420p", segment,
  ]);
  const list = join(folder, "segments.txt");
  const copies = Math.ceil((minutes * 60) / segmentSeconds);
  writeFileSync(list, Array.from({ length: copies }, () => `file '${segment}'`).join("\n"));
  const path = join(folder, "Full Game 1080p.mp4");
  ffmpeg(["-f", "concat", "-safe", "0", "-i", list, "-c", "copy", path]);
  return { path, seconds: copies * segmentSeconds };
}

// Plays the video, then seeks to each position in turn. Answers {firstFrame, seeks: [ms or
// null when timed out]} or {error}.
const seekScript = `
  const [source, positions, timeout, done] = arguments;
  const video = document.createElement("video");
  video.muted = true;
  video.preload = "auto";
  video.style.cssText = "position:fixed;left:0;top:0;width:640px;height:360px;z-index:2147483647;background:#000";
  document.body.appendChild(video);
  const within = (promise, ms) => Promise.race([promise, new Promise((resolve) => setTimeout(() => resolve("timeout"), ms))]);
  const frameAt = (target) => new Promise((resolve) => {
    const check = (now, metadata) => {
      // Playing on after the seek, the first frame shown may already be a little past it.
      if (metadata.mediaTime > target - 0.5 && metadata.mediaTime < target + 3) resolve(performance.now());
      else video.requestVideoFrameCallback(check);
    };
    video.requestVideoFrameCallback(check);
  });
  const event = (name) => new Promise((resolve) => video.addEventListener(name, resolve, { once: true }));
  (async () => {
    const started = performance.now();
    const firstFrame = new Promise((resolve) => video.requestVideoFrameCallback(() => resolve(performance.now())));
    const failed = event("error").then(() => "error");
    video.src = source;
    video.play().catch(() => {});
    const shown = await within(Promise.race([firstFrame, failed]), timeout * 3);
    if (shown === "timeout" || shown === "error") {
      done({ error: shown === "error" ? "the video did not load: " + (video.error && video.error.message) : "no frame of the video within " + timeout * 3 + " ms" });
      return;
    }
    const seeks = [];
    for (const position of positions) {
      const begin = performance.now();
      const seeked = event("seeked");
      const frame = frameAt(position);
      video.currentTime = position;
      const reached = await within(seeked.then(() => frame), timeout);
      seeks.push(reached === "timeout" ? null : reached - begin);
      if (reached === "timeout") break;
      await new Promise((resolve) => setTimeout(resolve, 300));
    }
    video.pause();
    video.removeAttribute("src");
    video.load();
    done({ firstFrame: shown - started, seeks });
  })();`;

const folder = makeBenchFolder();
let server;
try {
  const referenceBinary = buildReference(folder);
  const started = Date.now();
  const video = makeLongVideo(folder);
  console.log(`made a ${video.seconds / 60}-minute ${frameSize} video (keyframe every 2 s, index at the end) in ${((Date.now() - started) / 1000).toFixed(0)} s`);
  server = await startReferenceServer(video.path);
  const positions = sized([0.37, 0.81, 0.12, 0.64, 0.95, 0.28, 0.5, 0.05], [0.37, 0.81, 0.12]).map((share) => Math.round(share * video.seconds * 10) / 10 + 0.7);
  const options = (kind) => ({ home: join(folder, `${kind}-home`), referenceBinary });

  const results = await alternate(
    rounds,
    async (kind) => {
      const program = await startProgram(kind, options(kind));
      try {
        await firstContentfulPaint(program);
        const source = kind === "app" ? `${await program.app.assetOrigin()}/${encodeURIComponent(video.path)}` : server.url;
        await program.app.driver.manage().setTimeouts({ script: seekTimeout * (positions.length + 4) });
        return await program.app.driver.executeAsyncScript(seekScript, source, positions, seekTimeout);
      } finally {
        await stopProgram(program);
      }
    },
    { warmUp: (kind) => warmStart(kind, options(kind)) },
  );

  const failures = [];
  for (const kind of ["app", "reference"]) {
    results[kind].forEach((run, index) => {
      const name = kind === "app" ? "ours" : "reference";
      if (run.error) failures.push(`${name}, run ${index + 1}: ${run.error}`);
      else if (run.seeks.includes(null)) {
        failures.push(`${name}, run ${index + 1}: seek ${run.seeks.length} of ${positions.length} (to ${positions[run.seeks.length - 1]} s) timed out after ${seekTimeout} ms`);
      }
    });
  }
  const complete = (run) => !run.error && !run.seeks.includes(null) && run.seeks.length === positions.length;
  console.log(`${positions.length} seeks per run to ${positions.join(", ")} s`);
  const loaded = results.app.map((run, index) => [run, results.reference[index]]).filter(([ours, reference]) => !ours.error && !reference.error);
  printFigure(() => {
    if (loaded.length === 0) throw new FigureError(`time to the first frame: no run loaded the video in both programs (${failures.join("; ")})`);
    return comparisonLine("time to the first frame", "ms", loaded.map(([run]) => run.firstFrame), loaded.map(([, run]) => run.firstFrame));
  });
  const both = loaded.filter(([ours, reference]) => complete(ours) && complete(reference));
  if (both.length > 0) {
    const ours = both.map(([run]) => run);
    const reference = both.map(([, run]) => run);
    printFigure(() => comparisonLine("seek to a new frame shown, median", "ms", ours.map((run) => median(run.seeks)), reference.map((run) => median(run.seeks))));
    printFigure(() => comparisonLine("seek to a new frame shown, slowest", "ms", ours.map((run) => Math.max(...run.seeks)), reference.map((run) => Math.max(...run.seeks))));
  } else {
    printFigure(() => {
      throw new FigureError(`seek to a new frame shown: no run completed its seeks in both programs (${failures.join("; ")})`);
    });
  }
  if (both.length < rounds) {
    console.log(`only ${both.length} of ${rounds} runs completed in both programs; the runs that did, by program:`);
    for (const kind of ["app", "reference"]) {
      const done = results[kind].filter(complete);
      const name = kind === "app" ? "ours" : "reference";
      if (done.length === 0) console.log(`  ${name}: no run completed`);
      else {
        const medians = done.map((run) => median(run.seeks));
        console.log(`  ${name}: seek to a new frame shown, median ${median(medians).toFixed(0)} (${Math.min(...medians).toFixed(0)}–${Math.max(...medians).toFixed(0)}) ms over ${done.length} runs, slowest seek ${Math.max(...done.flatMap((run) => run.seeks)).toFixed(0)} ms`);
      }
    }
  }
  for (const failure of failures) console.log(failure);
  finishFigures();
} finally {
  server?.stop();
  removeBenchFolder(folder);
}
