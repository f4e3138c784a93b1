import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { removeFolder, startApp } from "./harness.mjs";
import { cssBrightness, decodePng, meanBrightness, waitForPage } from "./pageHelpers.mjs";

const appearanceKey = "velicZizi.appearance";

// What the page shows once the root component has rendered its empty workspace.
const readEmptyWorkspace = `
  const line = document.querySelector(".review-status-line");
  if (!line) return null;
  const visible = (element) => Boolean(element) && element.getClientRects().length > 0;
  const gettingStarted = document.querySelector('section[aria-label="Getting started"]');
  return {
    line: line.textContent,
    lineGroup: line.closest(".review-status-chips")?.getAttribute("aria-label") ?? null,
    toolbarLabel: line.closest("section")?.getAttribute("aria-label") ?? null,
    toolbarVisible: visible(line.closest("section")),
    idle: document.querySelector(".workspace-main")?.classList.contains("workspace-idle") ?? false,
    gettingStartedVisible: visible(gettingStarted),
    heading: gettingStarted?.querySelector("h2")?.textContent ?? null,
    addGames: visible(gettingStarted?.querySelector('button[aria-label="Add film from a folder"]')),
  };`;

// The theme as the page has it now, and the colour painted behind everything.
const readTheme = `
  const root = document.documentElement;
  return {
    theme: root.getAttribute("data-theme"),
    colorScheme: root.style.colorScheme,
    background: getComputedStyle(root).backgroundColor,
    systemDark: window.matchMedia("(prefers-color-scheme: dark)").matches,
    stored: localStorage.getItem("${appearanceKey}"),
  };`;

// The page's own document with its module scripts taken out, written into a blank frame of
// this origin: what the window shows before any of the page's code has run, at the first paint.
const readFirstPaint = `
  const done = arguments[0];
  fetch("/index.html")
    .then((response) => response.text())
    .then((html) => {
      const withoutModules = html.replace(/<script\\b[^>]*type="module"[^>]*>[\\s\\S]*?<\\/script>/g, "");
      const frame = document.createElement("iframe");
      frame.style.cssText = "position:fixed;left:0;top:0;width:240px;height:160px;border:0;visibility:hidden";
      document.body.appendChild(frame);
      frame.onload = () => {
        const inner = frame.contentDocument;
        const result = {
          moduleScripts: inner.querySelectorAll('script[type="module"]').length,
          styleSheets: inner.styleSheets.length,
          rootMounted: (inner.getElementById("root")?.childElementCount ?? -1) > 0,
          theme: inner.documentElement.getAttribute("data-theme"),
          background: frame.contentWindow.getComputedStyle(inner.documentElement).backgroundColor,
        };
        frame.remove();
        done(result);
      };
      const inner = frame.contentDocument;
      inner.open();
      inner.write(withoutModules);
      inner.close();
    })
    .catch((error) => done({ error: String(error) }));`;

async function screenshotBrightness(app) {
  await app.settleFrames();
  return meanBrightness(decodePng(Buffer.from(await app.driver.takeScreenshot(), "base64")));
}

describe("start-up and appearance", () => {
  let first;
  let home;

  before(async () => {
    first = await startApp();
    home = first.home;
  });

  after(async () => {
    await first?.quit();
    if (home) removeFolder(home);
  });

  test("the window shows the empty workspace", async () => {
    const workspace = await waitForPage(first, readEmptyWorkspace);
    assert.deepEqual(workspace, {
      line: "No film loaded. Add a game to review clips.",
      lineGroup: "Review status: no film loaded",
      toolbarLabel: "Review toolbar",
      // An idle workspace shows only the getting-started section.
      toolbarVisible: false,
      idle: true,
      gettingStartedVisible: true,
      heading: "Add film to get started",
      addGames: true,
    });
  });

  test("a dark appearance survives a restart and the first paint is already dark", async () => {
    await waitForPage(first, readEmptyWorkspace);
    const light = await first.driver.executeScript(readTheme);
    assert.equal(light.stored, null);
    assert.equal(light.theme, light.systemDark ? "dark" : "light");
    const lightFirstPaint = await first.driver.executeAsyncScript(readFirstPaint);
    assert.equal(lightFirstPaint.theme, light.theme);
    let lightScreen;
    if (!light.systemDark) {
      assert.ok(cssBrightness(light.background) > 0.6, `light background ${light.background}`);
      lightScreen = await screenshotBrightness(first);
    }

    // Choosing dark stores the preference under its key; the next start must honour it.
    await first.driver.executeScript(`localStorage.setItem("${appearanceKey}", "dark")`);
    await first.quit();
    first = undefined;

    const second = await startApp({ home });
    try {
      // Right after load, before waiting for anything the page's code renders.
      const early = await second.driver.executeScript(readTheme);
      assert.equal(early.stored, "dark");
      assert.equal(early.theme, "dark");
      assert.equal(early.colorScheme, "dark");
      assert.ok(cssBrightness(early.background) < 0.2, `dark background ${early.background}`);

      const firstPaint = await second.driver.executeAsyncScript(readFirstPaint);
      assert.equal(firstPaint.error, undefined);
      assert.equal(firstPaint.moduleScripts, 0);
      assert.equal(firstPaint.rootMounted, false);
      assert.equal(firstPaint.theme, "dark");
      assert.ok(cssBrightness(firstPaint.background) < 0.2, `first paint background ${firstPaint.background}`);

      // Once the root component has rendered, it keeps the stored choice.
      const workspace = await waitForPage(second, readEmptyWorkspace);
      assert.equal(workspace.line, "No film loaded. Add a game to review clips.");
      const settled = await second.driver.executeScript(readTheme);
      assert.deepEqual([settled.theme, settled.stored], ["dark", "dark"]);
      const darkScreen = await screenshotBrightness(second);
      assert.ok(darkScreen < 80, `dark window brightness ${darkScreen}`);
      if (lightScreen !== undefined) assert.ok(lightScreen > 170, `light window brightness ${lightScreen}`);
    } finally {
      await second.quit();
    }
  });
});
