// Shell benchmark, in the real window under Xvfb (not part of the test run). Velic Zizi and the
// reference view (bench/reference_view.c, a bare GTK 3 + WebKitGTK 4.1 window with a trivial
// page) are started in turns through WebKitWebDriver, BENCH_ROUNDS times each (default 3),
// after one unmeasured start of each that warms the caches. Per run:
//  1. first contentful paint after the program's process started (target: ratio at most 1.25),
//     split into the start of the page's navigation and the page's own load-to-paint;
//  2. resident memory of the program's whole process tree once the program is idle (start-up work
//     ended: no call of the page waiting for its answer, no FFmpeg check running, the page still),
//     with its parts (program, web process, network process) and the tree's proportional set size;
//  3. a trivial command's round trip through the bridge, against the reference's "echo"
//     message handler that posts each message straight back (target: median under 1 ms);
//  4. the asset endpoint reading a file in 1,024,000-byte ranges over one kept-alive
//     connection, against range_reference_server.py (sendfile, no HTTP library) serving the
//     same file over the same loopback to the same client (target: ratio at least 0.5).
// It also prints the size of what the page loads for its first paint (the entry script, the
// scripts it preloads and the style sheets index.html names), read from the built page next to
// the program; the reference's page is a few hundred bytes of inline HTML.
// Everything is written under one temporary folder that is removed at the end.
// Usage: node bench/shell_bench.mjs   (after a build; BENCH_FILE_BYTES=1000000000 by default;
// BENCH_SMOKE=1: a 20 MB file, one round)
import { execFileSync } from "node:child_process";
import { closeSync, openSync, readFileSync, statSync, writeSync } from "node:fs";
import { dirname, join } from "node:path";
import { startReferenceServer } from "./range_server.mjs";
import { binary as appBinary } from "../e2e/harness.mjs";
import {
  alternate,
  benchRounds,
  buildReference,
  finishFigures,
  firstContentfulPaint,
  makeBenchFolder,
  median,
  printComparison,
  printFigure,
  removeBenchFolder,
  sized,
  startProgram,
  stopProgram,
  treeMemoryParts,
  valueLine,
  waitUntilIdle,
  warmStart,
} from "./window.mjs";

const fileSize = Number(process.env.BENCH_FILE_BYTES ?? sized(1_000_000_000, 20_480_000));
const rounds = benchRounds(3);
const rangeLength = 1_024_000;

// The page's clock is coarse (about 1 ms), so each sample is the mean of 20 round trips.
// arguments[0] is the script that sends one message and resolves when its answer arrives.
const roundTripScript = (sendOne) => `
  const done = arguments[0];
  const once = ${sendOne};
  (async () => {
    for (let i = 0; i < 50; i += 1) await once();
    const times = [];
    for (let batch = 0; batch < 100; batch += 1) {
      const start = performance.now();
      for (let i = 0; i < 20; i += 1) await once();
      times.push((performance.now() - start) / 20);
    }
    done(times);
  })();`;

async function appRoundTrip(app) {
  await app.call("plugin:app|version"); // installs the test bridge
  return app.driver.executeAsyncScript(
    roundTripScript(`() => new Promise((resolve) => {
      const test = window.__velicTest;
      const id = test.nextId();
      test.replies.set(id, resolve);
      window.webkit.messageHandlers.velic.postMessage(JSON.stringify({ id, cmd: "plugin:app|version", args: {} }));
    })`),
  );
}

async function referenceRoundTrip(app) {
  return app.driver.executeAsyncScript(
    roundTripScript(`() => new Promise((resolve) => {
      window.__echo = resolve;
      window.webkit.messageHandlers.echo.postMessage(JSON.stringify({ id: 1, cmd: "plugin:app|version", args: {} }));
    })`),
  );
}

function makeBigFile(folder) {
  const path = join(folder, "big.bin");
  const fd = openSync(path, "w");
  const block = Buffer.alloc(8 * 1024 * 1024);
  for (let index = 0; index < block.length; index += 1) block[index] = (index * 31 + 7) & 0xff;
  for (let written = 0; written < fileSize; written += block.length) {
    writeSync(fd, block, 0, Math.min(block.length, fileSize - written));
  }
  closeSync(fd);
  return path;
}

// Reads the file in ranges over one kept-alive connection with Python's http.client, a
// client whose own cost per request is small (Node's is tens of milliseconds here).
function rangeThroughput(url) {
  const target = new URL(url);
  const script = `
import http.client, sys, time
size, length = int(sys.argv[3]), int(sys.argv[4])
connection = http.client.HTTPConnection("127.0.0.1", int(sys.argv[1]))
started = time.perf_counter(); total = 0
for start in range(0, size, length):
    connection.request("GET", sys.argv[2], headers={"Range": "bytes=%d-%d" % (start, start + length - 1)})
    response = connection.getresponse()
    if response.status != 206: sys.exit("status %d" % response.status)
    total += len(response.read())
if total != size: sys.exit("read %d bytes" % total)
print(total / (time.perf_counter() - started) / 1e6)`;
  const output = execFileSync("python3", ["-c", script, target.port, target.pathname, String(fileSize), String(rangeLength)]);
  return Number(output.toString().trim());
}

async function assetThroughput(app, path) {
  const origin = await app.assetOrigin();
  return rangeThroughput(`${origin}/${encodeURIComponent(path)}`);
}

async function referenceThroughput(path) {
  const server = await startReferenceServer(path);
  try {
    return rangeThroughput(server.url);
  } finally {
    server.stop();
  }
}

/** The bytes of the scripts and style sheets that index.html loads before the page's first paint. */
function firstPaintBundle() {
  const files = join(dirname(appBinary), "ui-dist", "files");
  const html = readFileSync(join(files, "index.html"), "utf8");
  const sizes = { script: 0, style: 0, html: Buffer.byteLength(html) };
  for (const tag of html.match(/<(script|link)\b[^>]*>/g) ?? []) {
    const url = /\b(?:src|href)="([^"]+)"/.exec(tag)?.[1];
    if (!url || /^[a-z]+:/i.test(url)) continue;
    const size = statSync(join(files, url.replace(/^\//, ""))).size;
    if (tag.startsWith("<script") || /rel="modulepreload"/.test(tag)) sizes.script += size;
    else if (/rel="stylesheet"/.test(tag)) sizes.style += size;
  }
  return sizes;
}

const folder = makeBenchFolder();
try {
  const referenceBinary = buildReference(folder);
  const path = makeBigFile(folder);
  execFileSync("cat", [path], { stdio: ["ignore", "ignore", "inherit"], maxBuffer: 1 }); // warm the page cache
  const options = (kind) => ({ home: join(folder, `${kind}-home`), referenceBinary });

  const results = await alternate(
    rounds,
    async (kind) => {
      const program = await startProgram(kind, options(kind));
      try {
        const paint = await firstContentfulPaint(program);
        const idleAfter = await waitUntilIdle(program, "idle memory");
        const parts = treeMemoryParts(program.pid);
        const memory = parts.total.rss;
        const times = kind === "app" ? await appRoundTrip(program.app) : await referenceRoundTrip(program.app);
        const throughput = kind === "app" ? await assetThroughput(program.app, path) : await referenceThroughput(path);
        return {
          ...paint,
          idleAfter,
          memory,
          memoryPss: parts.total.pss,
          memoryUi: parts.ui?.rss ?? 0,
          memoryWeb: parts.web?.rss ?? 0,
          memoryNetwork: parts.network?.rss ?? 0,
          roundTrip: median(times),
          throughput,
        };
      } finally {
        await stopProgram(program);
      }
    },
    { warmUp: (kind) => warmStart(kind, options(kind)) },
  );

  printComparison(results, "paint", "first contentful paint after process start", "ms", { target: "≤ 1.25" });
  printComparison(results, "navigation", "  of which before the page's navigation started", "ms");
  printComparison(results, "navigationToPaint", "  of which the page's load to first paint", "ms");
  const bundle = firstPaintBundle();
  console.log(
    `first-paint bundle: ours ${((bundle.script + bundle.style) / 1000).toFixed(1)} KB ` +
      `(script ${(bundle.script / 1000).toFixed(1)} KB, style sheets ${(bundle.style / 1000).toFixed(1)} KB, ` +
      `index.html ${(bundle.html / 1000).toFixed(1)} KB), reference: one inline page of under 0.2 KB, no script`,
  );
  printFigure(() => valueLine("  ours idle (start-up work ended) after its first paint, a 1 s quiet check included", "ms", results.app.map((run) => run.idleAfter)));
  printComparison(results, "memory", "resident memory of the process tree, idle", "MB", { target: "≤ 1.15" });
  for (const [key, part] of [["memoryUi", "the program's own process"], ["memoryWeb", "the web process"], ["memoryNetwork", "the network process"]]) {
    const each = (kind) => `${median(results[kind].map((run) => run[key])).toFixed(0)} MB`;
    console.log(`  of which ${part}: ours ${each("app")}, reference ${each("reference")} (medians)`);
  }
  printComparison(results, "memoryPss", "proportional set size of the process tree, idle", "MB");
  printComparison(results, "roundTrip", "command round trip (median of 100 samples)", "ms", { digits: 3, target: "ours < 1 ms" });
  printComparison(results, "throughput", `asset endpoint, ${rangeLength}-byte ranges of ${fileSize / 1e6} MB (reference: sendfile server)`, "MB/s", {
    target: "≥ 0.5",
  });
  console.log("process start times have 10 ms resolution");
  finishFigures();
} finally {
  removeBenchFolder(folder);
}
