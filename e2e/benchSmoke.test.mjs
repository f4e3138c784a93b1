// Every benchmark still runs to its end: each is run once as a child process in smoke mode
// (BENCH_SMOKE=1: tiny inputs, one round) and must exit with 0 after printing its figure lines
// and its closing line. The figures themselves are not judged here; a benchmark that stops
// running (a page change it no longer follows, a module it no longer finds) fails its test.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { binary } from "./harness.mjs";
import { buildReference, makeBenchFolder, removeBenchFolder } from "../bench/window.mjs";

const repository = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const limit = 240_000;

/** Runs a command in the repository; answers {code, signal, stdout, stderr}. Ends it (its group) after `limit`. */
function run(command, args, environment) {
  return new Promise((resolveRun, reject) => {
    const child = spawn(command, args, { cwd: repository, env: { ...process.env, ...environment }, detached: true, stdio: ["ignore", "pipe", "pipe"] });
    let stdout = "";
    let stderr = "";
    child.stdout.on("data", (data) => (stdout += data));
    child.stderr.on("data", (data) => (stderr += data));
    const timer = setTimeout(() => {
      try {
        process.kill(-child.pid, "SIGKILL");
      } catch {
        // already gone
      }
    }, limit);
    child.on("error", reject);
    child.on("close", (code, signal) => {
      clearTimeout(timer);
      resolveRun({ code, signal, stdout, stderr });
    });
  });
}

const benchmarks = [
  ["shell_bench.mjs", ["first contentful paint after process start", "command round trip", "asset endpoint"]],
  ["seek.mjs", ["time to the first frame", "seek to a new frame shown, median"]],
  ["library-scan.mjs", ["page start to the library listed", "Refresh to the library listed"]],
  ["large-library.mjs", ["sidebar click to the game's table drawn", "favourite toggle to the star flipped", "coach note closed", "Close Game"]],
  ["data-snapshot.mjs", ["list the game data files", "recovery snapshot", "data backup document"]],
  ["tour-step.mjs", ["tour step change (Next) to the card and spotlight placed"]],
  ["review-table.mjs", ["table first render", "keystroke in Search rows", "quick filter click", "favourite toggle", "cell edit"]],
  ["breakdown-import.mjs", ["read the workbook", "parse it", "match 200 rows to clips"]],
  ["updates-tour.mjs", ["check, download and verification", "verification of 2 MiB", "tour step change (Next)"]],
  ["player.mjs", ["clip switch", "seek within a clip", "held fast forward, media time per wall time", "table rows rendered by time updates"]],
  ["playlists.mjs", ["start-up to the complete Favorites list", "Next into another game", "star toggled in the Favorites view", "clip added through the Add to Playlist dialog"]],
  ["add-games.mjs", ["pick of", "expanding a card", "one key in a card's Display Name", "details save"]],
  ["settings-dialog.mjs", ["open Settings", "switch category", "keystroke in Team name", "Save Settings"]],
];

const scripts = [
  ["highlight-export.sh", ["wall time", "peak memory of the process tree"]],
  ["package-export.sh", ["package of whole files", "cut 3 clips"]],
];

function checkOutput(name, result, figures) {
  const output = `--- stdout ---\n${result.stdout}\n--- stderr ---\n${result.stderr}`;
  assert.equal(result.signal, null, `${name} was ended after ${limit / 1000} s\n${output}`);
  assert.equal(result.code, 0, `${name} exited with ${result.code}\n${output}`);
  assert.match(result.stdout, /^benchmark finished/m, `${name} never printed its closing line\n${output}`);
  assert.doesNotMatch(result.stdout, /^FAILED /m, output);
  for (const figure of figures) {
    assert.ok(result.stdout.split("\n").some((line) => line.includes(figure)), `${name} printed no line for "${figure}"\n${output}`);
  }
}

describe("benchmarks in smoke mode", () => {
  let folder;
  let referenceBinary;

  before(() => {
    folder = makeBenchFolder("velic-e2e-bench-smoke-");
    referenceBinary = buildReference(folder, { withCompiler: true });
  });

  after(() => {
    if (folder) removeBenchFolder(folder);
  });

  for (const [file, figures] of benchmarks) {
    test(`bench/${file} runs to its end`, { timeout: limit + 10_000 }, async () => {
      const result = await run(process.execPath, [join("bench", file)], { BENCH_SMOKE: "1", BENCH_REFERENCE_BINARY: referenceBinary });
      checkOutput(file, result, figures);
    });
  }

  for (const [file, figures] of scripts) {
    test(`bench/${file} runs to its end`, { timeout: limit + 10_000 }, async () => {
      const result = await run("bash", [join("bench", file)], { BENCH_SMOKE: "1", BUILD_DIR: dirname(binary) });
      checkOutput(file, result, figures);
    });
  }
});
