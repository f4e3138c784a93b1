// The breakdown spreadsheet reader runs in a Web Worker so a large sheet never stalls the page;
// when no worker starts, the page quietly reads on its main thread instead. These checks make sure
// the worker really starts inside the program's window, whose page comes from its own scheme.
import assert from "node:assert/strict";
import { readdirSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { binary, removeFolder, startApp } from "./harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const uiFolder = resolve(here, "..", "ui");
const builtAssets = join(dirname(binary), "ui-dist", "files", "assets");

// A breakdown as a coach exports it, with a quoted comma and a number that must stay text.
const csv = 'Clip,Play Type,Result\r\n1,Run,"Gain, 4"\r\n2,Pass,007\r\n';
const expectedTable = {
  columns: ["Clip", "Play Type", "Result"],
  rows: [
    ["1", "Run", "Gain, 4"],
    ["2", "Pass", "007"],
  ],
};

/** The built page's assets: its entry script and, once the page uses it, the spreadsheet worker. */
function pageAssets() {
  const names = readdirSync(builtAssets);
  return {
    entry: names.find((name) => /^index-.*\.js$/.test(name)),
    worker: names.find((name) => /^spreadsheetWorker-.*\.js$/.test(name)),
  };
}

/** The worker module as the page build makes it, bundled from the page's sources. */
async function bundleWorker() {
  const require = createRequire(join(uiFolder, "package.json"));
  const { rolldown } = await import(require.resolve("rolldown"));
  const bundle = await rolldown({ input: join(uiFolder, "src", "breakdown", "spreadsheetWorker.ts"), logLevel: "silent" });
  try {
    const { output } = await bundle.generate({ format: "es" });
    assert.equal(output.length, 1, "the worker bundles into one module");
    return output[0].code;
  } finally {
    await bundle.close();
  }
}

// Starts a module worker the way the page does, waits for its ready message, sends it the
// CSV's bytes and answers with what came back (or how the worker failed). arguments[0] is the
// script's URL relative to the page's entry script, or module text to run from a blob.
const readInWorker = `
  const [source, isModuleText, text, done] = arguments;
  const entry = document.querySelector('script[type="module"][src]').src;
  let url;
  try {
    url = isModuleText
      ? URL.createObjectURL(new Blob([source], { type: "text/javascript" }))
      : new URL(source, entry).href;
  } catch (error) {
    done({ failed: "url: " + error });
    return;
  }
  let worker;
  try {
    worker = new Worker(url, { type: "module" });
  } catch (error) {
    done({ failed: "constructor: " + error });
    return;
  }
  const timer = setTimeout(() => finish({ failed: "no answer within 10 s" }), 10000);
  const events = [];
  const finish = (result) => {
    clearTimeout(timer);
    worker.terminate();
    done({ url, events, ...result });
  };
  worker.onerror = (event) => {
    event.preventDefault();
    finish({ failed: "error: " + event.message });
  };
  worker.onmessage = (event) => {
    events.push(event.data);
    if (event.data && event.data.ready) {
      worker.postMessage({ id: 7, bytes: new TextEncoder().encode(text) });
      return;
    }
    finish({});
  };`;

describe("spreadsheet worker in the window", () => {
  let app;
  let assets;

  before(async () => {
    assets = pageAssets();
    app = await startApp();
  });

  after(async () => {
    await app?.quit();
    if (app) removeFolder(app.home);
  });

  test("a module worker script from the page's own scheme loads and runs", async () => {
    assert.ok(assets.entry, `no entry script in ${builtAssets}`);
    // The entry script is no worker: it runs until it reaches for the document, which proves the
    // scheme handed the worker its script and the worker ran it as a module.
    const started = await app.driver.executeAsyncScript(readInWorker, `./${assets.entry}`, false, csv);
    assert.equal(started.url, `velic://localhost/assets/${assets.entry}`);
    assert.match(started.failed ?? "", /document|window/, JSON.stringify(started));
  });

  test("the spreadsheet worker reads a CSV into rows inside the window", async () => {
    const result = await app.driver.executeAsyncScript(readInWorker, await bundleWorker(), true, csv);
    assert.equal(result.failed, undefined, JSON.stringify(result));
    assert.deepEqual(result.events, [{ ready: true }, { id: 7, ok: true, table: expectedTable }]);
  });

  test("the page's own spreadsheet worker asset starts from /assets/", async () => {
    assert.ok(assets.worker, `no spreadsheet worker script in ${builtAssets}`);
    const result = await app.driver.executeAsyncScript(readInWorker, `./${assets.worker}`, false, csv);
    assert.equal(result.failed, undefined, JSON.stringify(result));
    assert.equal(result.url, `velic://localhost/assets/${assets.worker}`);
    assert.deepEqual(result.events, [{ ready: true }, { id: 7, ok: true, table: expectedTable }]);
  });
});
