#!/usr/bin/env node
// Breakdown import benchmark: builds a 5,000-row x 15-column XLSX breakdown and 5,000 clip files,
// then times reading the workbook (the part the page runs in its parsing worker), handing the
// sheet back to the page (a structured clone), building the import and matching it to the clips.
// Prints figures; it is not a test and asserts nothing.
//
//   node bench/breakdown-import.mjs [rows] [runs]
import { createRequire } from "node:module";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { performance } from "node:perf_hooks";

const uiRoot = resolve(dirname(fileURLToPath(import.meta.url)), "../ui");
const requireFromUi = createRequire(resolve(uiRoot, "package.json"));
const { createServer } = await import(requireFromUi.resolve("vite"));
const XLSX = requireFromUi("@e965/xlsx");

const rowCount = Number(process.argv[2] ?? 5000);
const runs = Number(process.argv[3] ?? 5);

const server = await createServer({
  root: uiRoot,
  configFile: false,
  logLevel: "error",
  server: { middlewareMode: true, hmr: false, ws: false },
  appType: "custom",
});

try {
  const importModule = await server.ssrLoadModule("/src/breakdown/breakdownImport.ts");
  const spreadsheetModule = await server.ssrLoadModule("/src/breakdown/spreadsheet.ts");
  const { breakdownImportFromSheet, matchBreakdownToClips, clipNumberFromFileName, angleFromClipFileName } = importModule;
  const { readSpreadsheet } = spreadsheetModule;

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
  let started = performance.now();
  const bytes = new Uint8Array(XLSX.write(book, { type: "array", bookType: "xlsx", compression: true }));
  const writeMs = performance.now() - started;

  const angles = ["Wide", "End Zone"];
  const clipNames = [];
  for (let play = 1; play <= rowCount; play += 1) clipNames.push(`${angles[play % 2]} - Clip ${String(play).padStart(4, "0")}.mp4`);
  started = performance.now();
  const clips = clipNames.map((name) => ({
    name,
    path: `/film/Game/${name}`,
    clipNumber: clipNumberFromFileName(name),
    angle: angleFromClipFileName(name),
  }));
  const namesMs = performance.now() - started;

  console.log(`breakdown import: ${rowCount} rows x ${header.length} columns, XLSX ${(bytes.length / 1024).toFixed(0)} KiB (written in ${writeMs.toFixed(0)} ms)`);
  console.log(`clip numbers and angles of ${clips.length} file names: ${namesMs.toFixed(1)} ms`);

  const results = [];
  for (let run = 0; run < runs; run += 1) {
    const t0 = performance.now();
    const table = readSpreadsheet(bytes);
    const t1 = performance.now();
    const received = structuredClone(table);
    const t2 = performance.now();
    const parsed = breakdownImportFromSheet(received);
    const t3 = performance.now();
    const matched = matchBreakdownToClips(parsed.rows, clips, []);
    const t4 = performance.now();
    if (matched.summary.unmatchedRows !== 0 || matched.reviewRows.length !== rowCount) {
      throw new Error(`unexpected match: ${JSON.stringify(matched.summary)}`);
    }
    results.push({ read: t1 - t0, handOver: t2 - t1, build: t3 - t2, match: t4 - t3, total: t4 - t0, page: t4 - t1 });
  }
  const median = (key) => results.map((result) => result[key]).sort((a, b) => a - b)[Math.floor(results.length / 2)];
  const line = (label, key) => console.log(`  ${label.padEnd(46)} median ${median(key).toFixed(1).padStart(7)} ms   (runs: ${results.map((r) => r[key].toFixed(0)).join(", ")})`);
  console.log(`${runs} runs:`);
  line("read workbook (parsing worker)", "read");
  line("hand the sheet to the page (structured clone)", "handOver");
  line("build the import (page)", "build");
  line("match 5,000 rows to clips (page)", "match");
  line("page's main thread in all", "page");
  line("total, parse + match", "total");
} finally {
  await server.close();
}
