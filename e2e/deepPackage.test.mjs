// A film package whose manifest nests half a million levels deep, remembered as a library
// folder: the scan reads it through the package reader, which refuses it with a sentence; the
// sidebar shows the library folder as unavailable with that sentence and the program keeps
// answering.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { homedir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { removeFolder, startApp } from "./harness.mjs";
import { libraryStateKey, waitForPage } from "./pageHelpers.mjs";

const depth = 500_000;

describe("a film package with a deeply nested manifest", () => {
  let root;
  let app;

  before(async () => {
    // Under the home folder: the scan hides folders named like "tmp", so not under the system's.
    root = mkdtempSync(join(homedir(), "velic-film-"));
    const film = join(root, "Deep Package");
    mkdirSync(film);
    writeFileSync(join(film, "velic-film-package.json"), `{"format":${"[".repeat(depth)}${"]".repeat(depth)}}`);
    writeFileSync(join(film, "Wide - Clip 001.mp4"), "not really a video");

    const first = await startApp();
    await waitForPage(first, "return document.querySelector('.workspace-header') ? true : null;");
    await first.driver.executeScript(
      `localStorage.setItem("${libraryStateKey}", JSON.stringify({ version: 4, libraryRoots: [arguments[0]] }));`,
      film,
    );
    await first.quit();
    app = await startApp({ home: first.home });
  });

  after(async () => {
    await app?.quit();
    if (app) removeFolder(app.home);
    if (root) removeFolder(root);
  });

  test("the library folder is listed as unavailable with the reader's sentence", async () => {
    const unavailable = await waitForPage(
      app,
      `const element = document.querySelector(".library-root-unavailable");
       return element ? { message: element.querySelector("strong").textContent, detail: element.title } : null;`,
      { timeout: 30_000, message: "the package's library folder was never listed as unavailable" },
    );
    assert.equal(unavailable.message, "This library folder is unavailable.");
    assert.match(unavailable.detail, /^Velic Zizi could not read this package\. |^Invalid Velic Zizi package: /);

    const version = await app.call("plugin:app|version");
    assert.deepEqual([version.ok, version.value], [true, "1.0.1-beta.7"]);
  });
});
