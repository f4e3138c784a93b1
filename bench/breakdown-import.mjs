#!/usr/bin/env node
// Breakdown import benchmark, in the real window (not a test): a 5,000-row x 15-column XLSX
// breakdown and 5,000 clip names. Inside Velic Zizi's page (bench/page_code.mjs) the workbook is
// read through the real bridge, parsed by the page's spreadsheet worker (started from its bundled
// module), then the page builds the import and matches it to the clips. Reference, in turns in
// the same run: the same page code under Node (read the file, parse on the same thread, hand
// the sheet over as a structured clone, build, match). Prints figures; asserts nothing.
// Everything is written under one temporary folder that is removed at the end.
//
//   node bench/breakdown-import.mjs [rows]     (BENCH_ROUNDS, default 3; BENCH_SMOKE=1: 200 rows, one round)
import { readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { performance } from "node:perf_hooks";
import { fileURLToPath, pathToFileURL } from "node:url";
import { bundlePageCode, injectPageCode } from "./page_code.mjs";
import { benchRounds, comparisonLine, finishFigures, makeBenchFolder, printFigure, removeBenchFolder, sized, startProgram, stopProgram } from "./window.mjs";

const uiRoot = resolve(dirname(fileURLToPath(import.meta.url)), "../ui");
const XLSX = createRequire(resolve(uiRoot, "package.json"))("@e965/xlsx");
const rowCount = Number(process.argv[2] ?? sized(5000, 200));
const rounds = benchRounds(3);
if (!Number.isInteger(rowCount) || rowCount < 1) throw new Error(`rows wants a whole number of at least 1, not ${process.argv[2]}`);

function makeWorkbook(path) {
  const header = ["PLAY #", "ODK", "DN", "DIST", "YARD LN", "HASH", "PLAY TYPE", "RESULT", "GN/LS", "OFF FORM", "OFF PLAY", "DEF FRONT", "COVERAGE", "Notes", "Tags"];
  const sheetRows = [header];
  for (let play = 1; play <= rowCount; play += 1) {
    sheetRows.push([
      play, ["O", "D", "K"][play % 3], (play % 4) + 1, (play * 7) % 11, `-${(play * 13) % 50}`, ["L", "M", "R"][play % 3],
      play % 2 ? "Pass" : "Run", play % 5 ? "Gain" : "Incomplete", (play % 23) - 5, `Trips Right ${play % 9}`,
      `Power ${play % 17}`, "4-3 Over", `Cover ${play % 4}`, `Note for play ${play}, with "quotes"`, "red zone",
    ]);
  }
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet(sheetRows), "Breakdown");
  const bytes = new Uint8Array(XLSX.write(book, { type: "array", bookType: "xlsx", compression: true }));
  writeFileSync(path, bytes);
  return { columns: header.length, bytes: bytes.length };
}

function clipNames() {
  const angles = ["Wide", "End Zone"];
  return Array.from({ length: rowCount }, (_, index) => `${angles[(index + 1) % 2]} - Clip ${String(index + 1).padStart(4, "0")}.mp4`);
}

// In the page: starts the worker once, then reads, parses, builds and matches; answers the steps' ms.
const pageScript = `
  const [workerCode, path, names, expectedRows, done] = arguments;
  const page = window.__velicBench;
  (async () => {
    if (!window.__velicBenchWorker) {
      const worker = new Worker(URL.createObjectURL(new Blob([workerCode], { type: "text/javascript" })), { type: "module" });
      await new Promise((resolve, reject) => {
        worker.onmessage = (event) => (event.data && event.data.ready ? resolve() : reject(new Error("unexpected " + JSON.stringify(event.data))));
        worker.onerror = (event) => reject(new Error("worker: " + event.message));
      });
      window.__velicBenchWorker = worker;
    }
    const worker = window.__velicBenchWorker;
    const clips = names.map((name) => ({ name, path: "/film/Game/" + name, clipNumber: page.clipNumberFromFileName(name), angle: page.angleFromClipFileName(name) }));
    const t0 = performance.now();
    const bytes = await page.readFile(path);
    const t1 = performance.now();
    const table = await new Promise((resolve, reject) => {
      worker.onmessage = (event) => (event.data.ok ? resolve(event.data.table) : reject(new Error(event.data.error)));
      worker.postMessage({ id: 1, bytes });
    });
    const t2 = performance.now();
    const parsed = page.breakdownImportFromSheet(table);
    const t3 = performance.now();
    const matched = page.matchBreakdownToClips(parsed.rows, clips, []);
    const t4 = performance.now();
    if (matched.summary.unmatchedRows !== 0 || matched.reviewRows.length !== expectedRows) throw new Error("unexpected match: " + JSON.stringify(matched.summary));
    done({ read: t1 - t0, parse: t2 - t1, build: t3 - t2, match: t4 - t3, total: t4 - t0 });
  })().catch((error) => done({ error: String(error && error.message || error) }));`;

const folder = makeBenchFolder();
try {
  const path = join(folder, "Breakdown.xlsx");
  const workbook = makeWorkbook(path);
  const names = clipNames();
  const pageCode = await bundlePageCode(folder, {
    "src/shell/fs.ts": ["readFile"],
    "src/breakdown/breakdownImport.ts": ["breakdownImportFromSheet", "matchBreakdownToClips"],
    "src/records/clipFile.ts": ["clipNumberFromFileName", "angleFromClipFileName"],
    "src/breakdown/spreadsheet.ts": ["readSpreadsheet"],
  });
  const workerCode = await bundlePageCode(folder, { "src/breakdown/spreadsheetWorker.ts": [] }, "bench-worker");
  writeFileSync(join(folder, "page-code.mjs"), pageCode);
  const node = await import(pathToFileURL(join(folder, "page-code.mjs")).href);
  console.log(`breakdown import: ${rowCount} rows x ${workbook.columns} columns, XLSX ${(workbook.bytes / 1024).toFixed(0)} KiB, ${names.length} clips`);

  const underNode = () => {
    const clips = names.map((name) => ({ name, path: `/film/Game/${name}`, clipNumber: node.clipNumberFromFileName(name), angle: node.angleFromClipFileName(name) }));
    const t0 = performance.now();
    const bytes = new Uint8Array(readFileSync(path));
    const t1 = performance.now();
    const table = structuredClone(node.readSpreadsheet(bytes));
    const t2 = performance.now();
    const parsed = node.breakdownImportFromSheet(table);
    const t3 = performance.now();
    const matched = node.matchBreakdownToClips(parsed.rows, clips, []);
    const t4 = performance.now();
    if (matched.summary.unmatchedRows !== 0) throw new Error(`unexpected match: ${JSON.stringify(matched.summary)}`);
    return { read: t1 - t0, parse: t2 - t1, build: t3 - t2, match: t4 - t3, total: t4 - t0 };
  };

  const program = await startProgram("app", { home: join(folder, "app-home") });
  const ours = [];
  const reference = [];
  try {
    await new Promise((wait) => setTimeout(wait, 2000)); // the page's own start-up jobs
    await injectPageCode(program.app, pageCode);
    await program.app.driver.manage().setTimeouts({ script: 300_000 });
    const inWindow = async () => {
      const result = await program.app.driver.executeAsyncScript(pageScript, workerCode, path, names, rowCount);
      if (result.error) throw new Error(result.error);
      return result;
    };
    await inWindow(); // warms the worker and the page's code, as the Node run is warmed below
    underNode();
    for (let round = 0; round < rounds; round += 1) {
      if (round % 2 === 0) {
        ours.push(await inWindow());
        reference.push(underNode());
      } else {
        reference.push(underNode());
        ours.push(await inWindow());
      }
    }
  } finally {
    await stopProgram(program);
  }
  const line = (key, label) => printFigure(() => comparisonLine(label, "ms", ours.map((run) => run[key]), reference.map((run) => run[key]), { digits: 1 }));
  line("read", "read the workbook (ours: through the bridge)");
  line("parse", "parse it (ours: in the page's worker, sheet handed back)");
  line("build", "build the import");
  line("match", `match ${rowCount} rows to clips`);
  line("total", "in all");
  console.log("reference: the same page code under Node, on one thread");
  finishFigures();
} finally {
  removeBenchFolder(folder);
}
