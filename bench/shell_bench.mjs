// Shell benchmark, run in the real window under Xvfb (not part of the test run):
//  1. a trivial command's round trip through the bridge (target: median under 1 ms);
//  2. start-up to the page's first render (target: under 1 s);
//  3. the asset endpoint reading a 1 GB file in 1,024,000-byte ranges, against `cat`
//     of the same file (target: at least half of cat's throughput). Beside it, the same client
//     against range_reference_server.py (sendfile on a raw socket, no HTTP library, no main
//     loop): about the most any server can give that client over loopback on this machine.
//     They are measured in turns, BENCH_ROUNDS times (default 3), and medians are printed.
// Usage: node bench/shell_bench.mjs   (after a build; VELIC_BINARY names another program)
import { execFileSync, spawn, spawnSync } from "node:child_process";
import { closeSync, openSync, readFileSync, writeSync } from "node:fs";
import { Agent, request } from "node:http";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { makeTempFolder, removeFolder, startApp } from "../e2e/harness.mjs";

const fileSize = Number(process.env.BENCH_FILE_BYTES ?? 1_000_000_000);
const rangeLength = 1_024_000;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function roundTrip(app) {
  await app.call("plugin:app|version"); // installs the test bridge
  return app.driver.executeAsyncScript(`
    const done = arguments[0];
    const test = window.__velicTest;
    const once = () => new Promise((resolve) => {
      const id = test.nextId();
      test.replies.set(id, resolve);
      window.webkit.messageHandlers.velic.postMessage(JSON.stringify({ id, cmd: "plugin:app|version", args: {} }));
    });
    (async () => {
      for (let i = 0; i < 50; i += 1) await once();
      // The page's clock is coarse (about 1 ms), so each sample is the mean of 20 calls.
      const times = [];
      for (let batch = 0; batch < 100; batch += 1) {
        const start = performance.now();
        for (let i = 0; i < 20; i += 1) await once();
        times.push((performance.now() - start) / 20);
      }
      done(times);
    })();`);
}

// The program's start as wall-clock milliseconds, from /proc (newest process of that name).
function programStartTime() {
  const pid = execFileSync("pgrep", ["-n", "-x", "velic-zizi"]).toString().trim();
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const startTicks = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[19]);
  const ticksPerSecond = Number(execFileSync("getconf", ["CLK_TCK"]).toString().trim());
  const now = Date.now();
  const uptimeSeconds = Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]);
  return now - (uptimeSeconds - startTicks / ticksPerSecond) * 1000;
}

async function startUp() {
  const app = await startApp();
  const launched = programStartTime();
  const firstRender = await app.driver.executeScript(`
    const paint = performance.getEntriesByType("paint").find((entry) => entry.name === "first-contentful-paint")
      ?? performance.getEntriesByType("paint")[0];
    return [performance.timeOrigin, paint ? performance.timeOrigin + paint.startTime : performance.timeOrigin + performance.now()];`);
  return { app, milliseconds: firstRender[1] - launched, toNavigation: firstRender[0] - launched };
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

function getRange(agent, url, start) {
  return new Promise((resolve, reject) => {
    const req = request(url, { agent, headers: { Range: `bytes=${start}-${start + rangeLength - 1}` } }, (response) => {
      let bytes = 0;
      response.on("data", (chunk) => {
        bytes += chunk.length;
      });
      response.on("end", () => (response.statusCode === 206 ? resolve(bytes) : reject(new Error(`status ${response.statusCode}`))));
    });
    req.on("error", reject);
    req.end();
  });
}

// Reads the file in ranges over one kept-alive connection with Python's http.client, a
// client whose own cost per request is small (Node's is tens of milliseconds here).
function assetThroughputPython(url) {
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
  const url = `${origin}/${encodeURIComponent(path)}`;
  if (spawnSync("python3", ["--version"]).status === 0) return assetThroughputPython(url);
  const agent = new Agent({ keepAlive: true, maxSockets: 1 });
  const started = process.hrtime.bigint();
  let total = 0;
  for (let start = 0; start < fileSize; start += rangeLength) total += await getRange(agent, url, start);
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  agent.destroy();
  if (total !== fileSize) throw new Error(`read ${total} of ${fileSize} bytes`);
  return total / seconds / 1e6;
}

async function referenceThroughput(path) {
  const script = join(dirname(fileURLToPath(import.meta.url)), "range_reference_server.py");
  const server = spawn("python3", [script, path], { stdio: ["ignore", "pipe", "inherit"] });
  try {
    const port = await new Promise((resolve, reject) => {
      server.stdout.once("data", (data) => resolve(Number(data.toString().trim())));
      server.once("exit", () => reject(new Error("the reference server did not start")));
    });
    return assetThroughputPython(`http://127.0.0.1:${port}/reference`);
  } finally {
    server.kill();
  }
}

function catThroughput(path) {
  const started = process.hrtime.bigint();
  const result = spawnSync("sh", ["-c", `cat "$1" > /dev/null`, "sh", path]);
  if (result.status !== 0) throw new Error("cat failed");
  return fileSize / (Number(process.hrtime.bigint() - started) / 1e9) / 1e6;
}

const folder = makeTempFolder("velic-bench-");
let app;
try {
  const started = await startUp();
  app = started.app;
  console.log(`start-up to first render: ${started.milliseconds.toFixed(0)} ms (target < 1000 ms; process start has 10 ms resolution), of which ${started.toNavigation.toFixed(0)} ms before the page's navigation started`);

  const times = await roundTrip(app);
  console.log(
    `command round trip: median ${median(times).toFixed(3)} ms, p90 ${[...times].sort((a, b) => a - b)[Math.floor(times.length * 0.9)].toFixed(3)} ms over ${times.length} calls (target median < 1 ms)`,
  );

  const path = makeBigFile(folder);
  execFileSync("cat", [path], { stdio: ["ignore", "ignore", "inherit"], maxBuffer: 1 }); // warm the page cache
  const hasPython = spawnSync("python3", ["--version"]).status === 0;
  const rounds = Number(process.env.BENCH_ROUNDS ?? 3);
  const cats = [];
  const assets = [];
  const ratios = [];
  const references = [];
  for (let round = 0; round < rounds; round += 1) {
    const cat = catThroughput(path);
    const asset = await assetThroughput(app, path);
    cats.push(cat);
    assets.push(asset);
    ratios.push(asset / cat);
    if (hasPython) references.push(await referenceThroughput(path));
  }
  console.log(
    `asset endpoint: ${median(assets).toFixed(0)} MB/s in ${rangeLength}-byte ranges; cat: ${median(cats).toFixed(0)} MB/s; ratio ${median(ratios).toFixed(2)} (target >= 0.5; medians of ${rounds} rounds)`,
  );
  if (hasPython) {
    console.log(
      `reference server (sendfile, no HTTP library) with the same client: ${median(references).toFixed(0)} MB/s, ratio to cat ${(median(references) / median(cats)).toFixed(2)}`,
    );
  }
} finally {
  await app?.quit();
  if (app) removeFolder(app.home);
  removeFolder(folder);
}
