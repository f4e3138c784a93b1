// The benchmarks' harness for the real window: starts Velic Zizi or the reference view
// (reference_view.c, a bare GTK 3 + WebKitGTK 4.1 window) under Xvfb through WebKitWebDriver,
// finds the started program as the child of that very driver (never by name), reads the first
// contentful paint from the page's Performance API, the memory of the program's whole process
// tree, and prints each figure for both programs with their ratio.
import { execFileSync, spawnSync } from "node:child_process";
import { accessSync, constants, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, realpathSync, rmSync } from "node:fs";
import { homedir, tmpdir } from "node:os";
import { dirname, join, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import { binary as appBinary, startApp } from "../e2e/harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
export const referenceBrowserName = "velic-bench-reference";
const referenceSource = join(here, "reference_view.c");

/** A fresh folder for one benchmark's files; `base` defaults to the system's temporary folder. */
export function makeBenchFolder(prefix = "velic-bench-", base = tmpdir()) {
  return mkdtempSync(join(base, prefix));
}

export function removeBenchFolder(folder) {
  rmSync(folder, { recursive: true, force: true });
}

const skippedSegment = /^(tmp|temp|build|logs|cache|dist|node_modules|\..*)$/i;

/** A base folder for the tree: writable, outside $HOME, with no segment the scan skips. */
export function filmTreeBase() {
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
  throw new Error("no temporary folder outside the home folder without a skipped name (tmp, temp, build...): set TMPDIR to one");
}

/** A 30-second 160×120 H.264 clip made with FFmpeg at `path` (the film of the window benchmarks). */
export function makeTinyClip(path) {
  const result = spawnSync(
    "ffmpeg",
    ["-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=10:duration=30",
      "-c:v", "libx264", "-pix_fmt", "yuv420p", path],
    { encoding: "utf8" },
  );
  if (result.status !== 0) throw new Error(`ffmpeg failed: ${result.stderr}`);
  return path;
}

/**
 * Builds the reference view into `folder` and answers the program's path: with CMake (the
 * stand-alone project in bench/) by default, or with the C compiler directly. When
 * BENCH_REFERENCE_BINARY names one already built (as the smoke test does once for all the
 * benchmarks), that one is used.
 */
export function buildReference(folder, { withCompiler = false } = {}) {
  const prebuilt = process.env.BENCH_REFERENCE_BINARY;
  if (prebuilt) {
    if (!existsSync(prebuilt)) throw new Error(`BENCH_REFERENCE_BINARY names ${prebuilt}, which does not exist`);
    return resolve(prebuilt);
  }
  if (withCompiler) {
    const output = join(folder, "velic-bench-reference");
    const flags = execFileSync("pkg-config", ["--cflags", "--libs", "webkit2gtk-4.1", "gtk+-3.0"], { encoding: "utf8" });
    execFileSync("cc", ["-O2", referenceSource, ...flags.trim().split(/\s+/), "-o", output], { stdio: ["ignore", "ignore", "inherit"] });
    return output;
  }
  const build = join(folder, "reference-build");
  execFileSync("cmake", ["-S", here, "-B", build, "-DCMAKE_BUILD_TYPE=Release"], { stdio: ["ignore", "ignore", "inherit"] });
  execFileSync("cmake", ["--build", build, "--target", "velic-bench-reference"], { stdio: ["ignore", "ignore", "inherit"] });
  return join(build, "velic-bench-reference");
}

// --- processes, from /proc --------------------------------------------------------------

function processTable() {
  const table = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      table.set(Number(name), { parent: Number(fields[1]), startTicks: Number(fields[19]) });
    } catch {
      // ended meanwhile
    }
  }
  return table;
}

function descendants(table, root) {
  const found = [root];
  for (let index = 0; index < found.length; index += 1) {
    for (const [pid, entry] of table) if (entry.parent === found[index]) found.push(pid);
  }
  return found;
}

function commandLine(pid) {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0");
  } catch {
    return [];
  }
}

function executable(pid) {
  try {
    return realpathSync(`/proc/${pid}/exe`);
  } catch {
    return "";
  }
}

/**
 * The program the driver of `app` started: among the processes under the driver's process
 * group, the one WebKitWebDriver (the process listening on the session's port) started with
 * the program's binary. More than one or none is an error.
 */
export function programProcess(app, programBinary) {
  const table = processTable();
  const tree = descendants(table, app.driverGroup);
  const portArgument = `--port=${app.driverPort}`;
  const wanted = realpathSync(programBinary);
  const found = tree.filter((pid) => {
    const parent = table.get(pid)?.parent;
    return executable(pid) === wanted && commandLine(parent).includes(portArgument);
  });
  if (found.length !== 1) {
    throw new Error(`expected one ${wanted} started by the driver on port ${app.driverPort}, found ${found.length}`);
  }
  return found[0];
}

const ticksPerSecond = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim());

function uptimeSeconds() {
  return Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]);
}

/**
 * Wall-clock milliseconds at boot, as the kernel counts process start times: waits for
 * /proc/uptime to tick (every 10 ms), so the wall clock is read at the tick itself.
 */
function bootWallClock() {
  const first = uptimeSeconds();
  for (;;) {
    const now = Date.now();
    const uptime = uptimeSeconds();
    if (uptime !== first) return now - uptime * 1000;
  }
}

/** When the process started, in wall-clock milliseconds (the kernel counts in 10 ms ticks). */
export function processStartTime(pid) {
  const entry = processTable().get(pid);
  if (!entry) throw new Error(`process ${pid} is gone`);
  return bootWallClock() + (entry.startTicks / ticksPerSecond) * 1000;
}

/** Resident memory of the process and all its descendants (web and network processes), in MB. */
export function treeMemory(pid) {
  const table = processTable();
  let kilobytes = 0;
  for (const member of descendants(table, pid)) {
    try {
      const match = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${member}/status`, "utf8"));
      if (match) kilobytes += Number(match[1]);
    } catch {
      // ended meanwhile
    }
  }
  return kilobytes / 1024;
}

function processName(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  } catch {
    return "";
  }
}

function memoryOf(pid) {
  const read = (file, field) => {
    try {
      const match = new RegExp(`${field}:\\s+(\\d+) kB`).exec(readFileSync(`/proc/${pid}/${file}`, "utf8"));
      return match ? Number(match[1]) / 1024 : 0;
    } catch {
      return 0;
    }
  };
  return { rss: read("status", "VmRSS"), pss: read("smaps_rollup", "Pss") };
}

/**
 * The memory of the program's process tree by part, in MB: `ui` (the program's own process),
 * `web` and `network` (WebKit's web and network processes), `other` (anything else, such as a
 * child the program started); each with `rss` (resident) and `pss` (resident, with pages shared
 * between processes divided among them); `total` sums them.
 */
export function treeMemoryParts(pid) {
  const parts = {};
  const add = (part, memory) => {
    parts[part] ??= { rss: 0, pss: 0 };
    parts[part].rss += memory.rss;
    parts[part].pss += memory.pss;
  };
  for (const member of descendants(processTable(), pid)) {
    const name = processName(member);
    const part = member === pid ? "ui" : /^WebKitWebProces/.test(name) ? "web" : /^WebKitNetworkP/.test(name) ? "network" : "other";
    const memory = memoryOf(member);
    add(part, memory);
    add("total", memory);
  }
  return parts;
}

/** The program's children that are not WebKit's own processes (an FFmpeg check, for example), by name. */
export function foreignChildren(pid) {
  const children = [];
  for (const [member, entry] of processTable()) {
    if (entry.parent !== pid) continue;
    const name = processName(member);
    if (!/^(WebKit|bwrap$|xdg-dbus-proxy$)/.test(name)) children.push(name || String(member));
  }
  return children;
}

// --- the programs -----------------------------------------------------------------------

/**
 * Starts Velic Zizi ("app") or the reference view ("reference") with its data folders under
 * `home` and answers {app, pid, started}: the driven session, the program's process id and its
 * start in wall-clock milliseconds. `referenceArgs` go to the reference view (a page URI);
 * `newUser` leaves the guided tour to open by itself (see startApp).
 */
export async function startProgram(kind, { home, referenceBinary, referenceArgs = [], dialogAnswers, newUser } = {}) {
  let program;
  let programBinary = appBinary;
  if (kind === "reference") {
    if (!referenceBinary) throw new Error("the reference view is not built");
    programBinary = resolve(referenceBinary);
    program = { binary: programBinary, browserName: referenceBrowserName, args: referenceArgs };
  } else if (kind !== "app") {
    throw new Error(`unknown program ${kind}`);
  }
  if (!existsSync(programBinary)) throw new Error(`${programBinary} is not built`);
  if (home) mkdirSync(home, { recursive: true });
  const app = await startApp({ home, dialogAnswers, program, newUser });
  try {
    const pid = programProcess(app, programBinary);
    return { kind, app, pid, started: processStartTime(pid) };
  } catch (error) {
    await app.quit();
    throw error;
  }
}

const paintScript = `
  const [limit, done] = arguments;
  const answer = (entry) => done({ timeOrigin: performance.timeOrigin, paint: entry.startTime });
  const first = () => performance.getEntriesByType("paint").find((entry) => entry.name === "first-contentful-paint");
  if (first()) return answer(first());
  const observer = new PerformanceObserver(() => {
    if (!first()) return;
    observer.disconnect();
    answer(first());
  });
  observer.observe({ type: "paint", buffered: true });
  setTimeout(() => {
    observer.disconnect();
    done(first() ? { timeOrigin: performance.timeOrigin, paint: first().startTime } : null);
  }, limit);`;

/**
 * Waits for the page's first contentful paint and answers, in milliseconds after the
 * program's start: when the page's navigation started and when it first painted content.
 * No paint within `limit` ms is an error.
 */
export async function firstContentfulPaint(program, limit = 20_000) {
  const read = await program.app.driver.executeAsyncScript(paintScript, limit);
  if (!read) throw new Error(`${program.kind}: no first contentful paint within ${limit} ms`);
  const navigation = read.timeOrigin - program.started;
  return { navigation, paint: navigation + read.paint, navigationToPaint: read.paint };
}

// --- runs and figures -------------------------------------------------------------------

/**
 * Smoke mode (BENCH_SMOKE=1): tiny inputs and one round, only to show that a benchmark still runs
 * to its end; its figures mean nothing and no target is printed beside them.
 */
export const smoke = process.env.BENCH_SMOKE === "1";

/** `normal` in a real run, `tiny` in smoke mode. */
export function sized(normal, tiny) {
  return smoke ? tiny : normal;
}

/**
 * The rounds to run: 1 in smoke mode, else `--rounds N` or BENCH_ROUNDS, else `fallback`.
 * Anything but a whole number of at least 1 is an error.
 */
export function benchRounds(fallback = 3) {
  if (smoke) return 1;
  const flag = process.argv.indexOf("--rounds");
  const value = flag >= 0 ? process.argv[flag + 1] : process.env.BENCH_ROUNDS;
  const rounds = Number(value ?? fallback);
  if (!Number.isInteger(rounds) || rounds < 1) throw new Error(`--rounds (or BENCH_ROUNDS) wants a whole number of at least 1, not ${value}`);
  return rounds;
}

/**
 * Measures both programs `runs` times, alternating which goes first, after one unmeasured
 * start of each. `measure(kind, round)` answers an object of figures; the result holds one
 * list per program of those objects.
 */
export async function alternate(runs, measure, { warmUp } = {}) {
  if (warmUp) {
    await warmUp("app");
    await warmUp("reference");
  }
  const results = { app: [], reference: [] };
  for (let round = 0; round < runs; round += 1) {
    const order = round % 2 === 0 ? ["app", "reference"] : ["reference", "app"];
    for (const kind of order) results[kind].push(await measure(kind, round));
  }
  return results;
}

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function spread(values, digits) {
  const format = (value) => value.toFixed(digits);
  return `${format(median(values))} (${format(Math.min(...values))}–${format(Math.max(...values))})`;
}

/** A figure that could not be given honestly (its reference yielded nothing, its change never showed). */
export class FigureError extends Error {}

const describeValue = (value) => (value === null || value === undefined ? "nothing" : String(value));

/**
 * Our value over the reference's, per run. A reference that yields nothing (missing, zero,
 * negative, NaN or infinite) or a value of ours that is not a finite number is a FigureError
 * naming the figure: such a ratio would only mislead.
 */
export function ratiosOf(label, ours, reference) {
  if (ours.length !== reference.length) throw new FigureError(`${label}: ${ours.length} runs against ${reference.length}`);
  if (ours.length === 0) throw new FigureError(`${label}: no run measured`);
  return ours.map((value, index) => {
    const base = reference[index];
    if (typeof base !== "number" || !Number.isFinite(base) || base <= 0) {
      throw new FigureError(`${label}: the reference yielded ${describeValue(base)} in run ${index + 1}, so there is no ratio to give`);
    }
    if (typeof value !== "number" || !Number.isFinite(value) || value < 0) {
      throw new FigureError(`${label}: ours yielded ${describeValue(value)} in run ${index + 1}`);
    }
    return value / base;
  });
}

/** Throws a FigureError naming the figure unless every value is a finite number. */
export function checkValues(label, values) {
  if (values.length === 0) throw new FigureError(`${label}: no value measured`);
  const bad = values.find((value) => typeof value !== "number" || !Number.isFinite(value));
  if (bad !== undefined) throw new FigureError(`${label}: a run yielded ${describeValue(bad)}`);
  return values;
}

/**
 * One line for one figure: our median and range, the reference's, and the ratio of the two
 * per run (median and range). `target` is printed beside the ratio when given (not in smoke mode).
 */
export function comparisonLine(label, unit, ours, reference, { digits = 0, target } = {}) {
  const ratios = ratiosOf(label, ours, reference);
  const targetText = target && !smoke ? `, target ${target}` : "";
  return (
    `${label}: ours ${spread(ours, digits)} ${unit}, reference ${spread(reference, digits)} ${unit}, ` +
    `ratio ${spread(ratios, 2)}${targetText} (median (range) of ${ours.length} runs)`
  );
}

/** One line for a figure without a reference: median and range, and its target when given. */
export function valueLine(label, unit, values, { digits = 0, target } = {}) {
  checkValues(label, values);
  const targetText = target && !smoke ? `, target ${target}` : "";
  return `${label}: ${spread(values, digits)} ${unit}${targetText} (median (range) of ${values.length} runs)`;
}

const figureFailures = [];
let figureLines = 0;

/**
 * Prints a figure's line (`make` answers it; a string is printed as it stands). A FigureError
 * prints "FAILED <sentence>" instead and makes the run fail at finishFigures(); the other
 * figures are still printed.
 */
export function printFigure(make) {
  try {
    console.log(typeof make === "function" ? make() : make);
    figureLines += 1;
  } catch (error) {
    if (!(error instanceof FigureError)) throw error;
    console.log(`FAILED ${error.message}`);
    figureFailures.push(error.message);
  }
}

/**
 * Ends a benchmark's report: throws when a figure failed or none was printed, else prints the
 * closing line the smoke test looks for.
 */
export function finishFigures() {
  if (figureFailures.length > 0) throw new Error(`${figureFailures.length} figure(s) failed:\n  ${figureFailures.join("\n  ")}`);
  if (figureLines === 0) throw new Error("the benchmark printed no figure");
  console.log(`benchmark finished: ${figureLines} figure lines${smoke ? " (smoke run: tiny inputs, one round; the figures mean nothing)" : ""}`);
}

/** Prints comparisonLine for the named figure of alternate()'s results. */
export function printComparison(results, key, label, unit, options) {
  printFigure(() =>
    comparisonLine(
      label,
      unit,
      results.app.map((figures) => figures[key]),
      results.reference.map((figures) => figures[key]),
      options,
    ),
  );
}

// --- in the page: idle frame floor and changes seen on screen -------------------------------

/**
 * Installed once per page as window.__velicBenchPage (see installPageBench):
 *  - frame(), twoFrames(): the time of the next (second) animation frame;
 *  - until(test, figure, what, limit): resolves once test() holds (checked at once, on every
 *    change of the document and focus, and every 20 ms); else rejects with a sentence naming the
 *    figure and what never showed (`what` may be a function, asked at that moment);
 *  - settle(test, figure, what, limit): until(), then two animation frames (the change painted);
 *  - idle(figure): waits until the page is idle: loaded, nothing marked busy, no video starting
 *    or seeking, and (unless a video plays) no change of the document for 100 ms;
 *  - frameFloor(figure, samples): idle(), then the median of `samples` two-frame waits, in ms;
 *  - timed(figure, action, test, what): frameFloor(), then the time from action() until test()
 *    holds and two frames later; answers {ms, floor}.
 */
export const pageBenchScript = `
if (!window.__velicBenchPage) {
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now())));
  const twoFrames = async () => { await frame(); return frame(); };
  const until = (test, figure, what, limit = 10000) => new Promise((resolve, reject) => {
    if (test()) return resolve(performance.now());
    const begin = performance.now();
    let timer = 0;
    const observer = new MutationObserver(() => check());
    const stop = () => { observer.disconnect(); clearInterval(timer); document.removeEventListener("focusin", check, true); };
    function check() {
      let held = false;
      try { held = Boolean(test()); } catch (error) { stop(); return reject(error); }
      if (held) { stop(); resolve(performance.now()); }
      else if (performance.now() - begin > limit) { stop(); reject(new Error(figure + ": " + (typeof what === "function" ? what() : what) + " never showed within " + limit + " ms")); }
    }
    observer.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
    document.addEventListener("focusin", check, true);
    timer = setInterval(check, 20);
  });
  const settle = async (test, figure, what, limit) => { await until(test, figure, what, limit); return twoFrames(); };
  const videos = () => [...document.querySelectorAll("video")];
  const busyReason = () => {
    if (document.readyState !== "complete") return "the document is still loading";
    if (document.querySelector('[aria-busy="true"]')) return "an element is marked busy";
    const video = videos().find((element) => element.seeking || (!element.paused && element.readyState < 3));
    if (video) return video.seeking ? "a video is seeking" : "a video is starting";
    return null;
  };
  const idle = (figure, limit = 30000) => new Promise((resolve, reject) => {
    const begin = performance.now();
    let changed = performance.now();
    const observer = new MutationObserver(() => { changed = performance.now(); });
    observer.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
    const check = () => {
      const now = performance.now();
      const playing = videos().some((element) => !element.paused);
      const reason = busyReason() ?? (!playing && now - changed < 100 ? "the document keeps changing" : null);
      if (reason === null) { observer.disconnect(); return resolve(); }
      if (now - begin > limit) { observer.disconnect(); return reject(new Error(figure + ": the page never became idle for its frame floor within " + limit + " ms (" + reason + ")")); }
      setTimeout(check, 20);
    };
    check();
  });
  const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = Math.floor(sorted.length / 2);
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  };
  const frameFloor = async (figure, samples = 5) => {
    await idle(figure);
    const waits = [];
    for (let index = 0; index < samples; index += 1) {
      const begin = performance.now();
      waits.push((await twoFrames()) - begin);
    }
    const floor = median(waits);
    if (!(floor > 0) || !Number.isFinite(floor)) throw new Error(figure + ": the frame floor yielded " + floor + " ms");
    return floor;
  };
  const timed = async (figure, action, test, what, limit) => {
    const floor = await frameFloor(figure);
    const begin = performance.now();
    action();
    const painted = await settle(test, figure, what, limit);
    return { ms: painted - begin, floor };
  };
  window.__velicBenchPage = { frame, twoFrames, until, settle, idle, frameFloor, timed, median };
}`;

/** Installs the page helpers above into the program's page (again after a reload). */
export async function installPageBench(app) {
  await app.driver.executeScript(pageBenchScript);
}

/** The page's idle frame floor, in ms, taken now (see pageBenchScript). */
export async function frameFloor(app, figure, samples = 5) {
  await installPageBench(app);
  const result = await app.driver.executeAsyncScript(
    `const [figure, samples, done] = arguments;
    window.__velicBenchPage.frameFloor(figure, samples).then((floor) => done({ floor }), (error) => done({ error: String(error && error.message || error) }));`,
    figure,
    samples,
  );
  if (result.error) throw new FigureError(result.error);
  return result.floor;
}

async function idleReason(program, figure) {
  const page = await program.app.driver.executeAsyncScript(
    `const [figure, done] = arguments;
    window.__velicBenchPage.idle(figure, 5000).then(() => done(null), (error) => done(String(error && error.message || error)));`,
    figure,
  );
  if (page) return page;
  const children = foreignChildren(program.pid);
  if (children.length > 0) return `the program runs ${children.join(", ")}`;
  if (program.kind === "app") {
    const open = await program.app.call("test_open_calls");
    if (!open.ok) throw new Error(`test_open_calls failed (is the program a test build?): ${open.error}`);
    if (open.value > 0) return `${open.value} call(s) of the page wait for their answer`;
  }
  return null;
}

/**
 * Waits until the program has been idle for `quiet` ms without a break, and answers how long the
 * wait took: the page idle (see pageBenchScript), no child of the program but WebKit's own
 * processes (so no FFmpeg check runs) and, in Velic Zizi, no call of the page waiting for its
 * answer (the test build's `test_open_calls`: start-up reads, library scan, FFmpeg check). Not
 * idle within `limit` ms is a FigureError naming the figure and what kept it busy.
 */
export async function waitUntilIdle(program, figure, { quiet = 1000, limit = 60_000 } = {}) {
  await installPageBench(program.app);
  const begin = Date.now();
  let since = null;
  for (;;) {
    const reason = await idleReason(program, figure);
    const now = Date.now();
    if (reason === null) {
      since ??= now;
      if (now - since >= quiet) return now - begin;
    } else {
      since = null;
      if (now - begin > limit) throw new FigureError(`${figure}: the program never became idle within ${limit} ms (${reason})`);
    }
    await new Promise((wait) => setTimeout(wait, 50));
  }
}

/** Ends the program's session and waits until its process is gone. */
export async function stopProgram(program, limit = 10_000) {
  await program.app.quit();
  const deadline = Date.now() + limit;
  while (existsSync(`/proc/${program.pid}`) && Date.now() < deadline) {
    await new Promise((wait) => setTimeout(wait, 50));
  }
}

/**
 * Plays `clip` (a local file) muted in the started program until its first frame, so that the
 * home's cache folder holds the media framework's plugin registry as on a computer that has
 * played film before: built afresh it takes seconds, which would land in the first figure that
 * plays a video. Throws when the clip does not play.
 */
export async function warmMediaCache(program, clip) {
  const failure = await program.app.driver.executeAsyncScript(
    `const [source, done] = arguments;
    const video = document.createElement("video");
    video.muted = true;
    video.addEventListener("error", () => done("the clip did not play: " + (video.error && video.error.message)));
    video.requestVideoFrameCallback(() => { video.pause(); video.remove(); done(null); });
    document.body.appendChild(video);
    video.src = source;
    video.play().catch(() => {});`,
    `${await program.app.assetOrigin()}/${encodeURIComponent(clip)}`,
  );
  if (failure) throw new Error(failure);
}

/** Starts the program, waits for its first paint and ends it: a start that warms the caches. */
export async function warmStart(kind, options) {
  const program = await startProgram(kind, options);
  try {
    await firstContentfulPaint(program);
  } finally {
    await stopProgram(program);
  }
}
