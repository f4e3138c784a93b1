// The benchmarks' harness for the real window: starts Velic Zizi or the reference view
// (reference_view.c, a bare GTK 3 + WebKitGTK 4.1 window) under Xvfb through WebKitWebDriver,
// finds the started program as the child of that very driver (never by name), reads the first
// contentful paint from the page's Performance API, the memory of the program's whole process
// tree, and prints each figure for both programs with their ratio.
import { execFileSync } from "node:child_process";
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

/**
 * Builds the reference view into `folder` and answers the program's path: with CMake (the
 * stand-alone project in bench/) by default, or with the C compiler directly.
 */
export function buildReference(folder, { withCompiler = false } = {}) {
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

/**
 * One line for one figure: our median and range, the reference's, and the ratio of the two
 * per run (median and range). `target` is printed beside the ratio when given.
 */
export function comparisonLine(label, unit, ours, reference, { digits = 0, target } = {}) {
  if (ours.length !== reference.length) throw new Error(`${label}: ${ours.length} runs against ${reference.length}`);
  const ratios = ours.map((value, index) => value / reference[index]);
  const targetText = target ? `, target ${target}` : "";
  return (
    `${label}: ours ${spread(ours, digits)} ${unit}, reference ${spread(reference, digits)} ${unit}, ` +
    `ratio ${spread(ratios, 2)}${targetText} (median (range) of ${ours.length} runs)`
  );
}

/** Prints comparisonLine for the named figure of alternate()'s results. */
export function printComparison(results, key, label, unit, options) {
  console.log(
    comparisonLine(
      label,
      unit,
      results.app.map((figures) => figures[key]),
      results.reference.map((figures) => figures[key]),
      options,
    ),
  );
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
