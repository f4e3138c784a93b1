// Menus in the real window at its default size: a column's quick filter closes on a press
// outside it, on Escape and when Columns opens; the Columns menu stays inside the window and
// above the table's header; the sidebar's More sits in line with its neighbours.
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { homedir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, Key, until } from "selenium-webdriver";
import { makeClip, makeTempFolder, removeFolder } from "./harness.mjs";
import { startWithLibrary, waitForPage } from "./pageHelpers.mjs";

const breakdownText = "PLAY #,ODK,OFF PLAY,DEF FRONT\n1,O,Power,\n2,O,Counter,\n3,D,,Bear\n";

const isOpen = (label) => `return document.querySelector('[role="group"][aria-label=${JSON.stringify(label)}]') !== null;`;
const isClosed = (label) => `return document.querySelector('[role="group"][aria-label=${JSON.stringify(label)}]') === null;`;

// For each entry of the open Columns menu whose centre shows in its list (and for the footer
// button): its box, whether it lies inside the window, and what the window shows at its centre.
const readColumnsMenu = `
  const panel = document.querySelector(".columns-menu-panel");
  if (!panel) return null;
  const list = panel.querySelector(".columns-menu-list").getBoundingClientRect();
  const entries = [...panel.querySelectorAll(".columns-menu-option"), panel.querySelector(".columns-menu-footer button")];
  return {
    window: [window.innerWidth, window.innerHeight],
    entries: entries
      .map((entry) => {
        const box = entry.getBoundingClientRect();
        const x = box.left + box.width / 2;
        const y = box.top + box.height / 2;
        const inList = entry.closest(".columns-menu-list") !== null;
        if (inList && (y < list.top || y > list.bottom)) return null;
        const hit = document.elementFromPoint(x, y);
        return {
          text: entry.textContent.trim(),
          top: box.top,
          bottom: box.bottom,
          left: box.left,
          right: box.right,
          shows: hit !== null && entry.contains(hit),
          covering: hit && !entry.contains(hit) ? hit.outerHTML.slice(0, 80) : null,
        };
      })
      .filter(Boolean),
  };`;

describe("menus", () => {
  let filmRoot;
  let clipFolder;
  const apps = [];

  before(() => {
    // Under the home folder: the scan hides folders named like "tmp", so not under the system's.
    filmRoot = mkdtempSync(join(homedir(), "velic-film-"));
    clipFolder = makeTempFolder("velic-e2e-clip-");
  });

  after(async () => {
    for (const app of apps) {
      await app.quit();
      removeFolder(app.home);
    }
    if (filmRoot) removeFolder(filmRoot);
    if (clipFolder) removeFolder(clipFolder);
  });

  test("a quick filter closes on a press outside, on Escape and when Columns opens; Columns stays inside the window above the header", async () => {
    const clip = makeClip(clipFolder, "clip.mp4", 1);
    const game = join(filmRoot, "2024 Season", "1 Larkfen");
    mkdirSync(game, { recursive: true });
    for (const number of [1, 2, 3]) copyFileSync(clip, join(game, `Wide - Clip 00${number}.mp4`));
    writeFileSync(join(game, "plays.csv"), breakdownText);
    const app = await startWithLibrary({ libraryRoots: [filmRoot], lastOpenedGamePath: game });
    apps.push(app);
    const { driver } = app;

    assert.deepEqual(await driver.executeScript("return [window.innerWidth, window.innerHeight]"), [1280, 800]);
    const filterOdk = await driver.wait(until.elementLocated(By.css('summary[title="Filter ODK"]')), 30_000);
    await waitForPage(app, `return document.querySelectorAll('section[aria-label="Import review table"] tbody tr.review-row').length === 3;`);

    // A press outside.
    await filterOdk.click();
    await waitForPage(app, isOpen("Filter ODK"), { message: "the ODK filter did not open" });
    await (await driver.findElement(By.css(".workspace-header h1"))).click();
    await waitForPage(app, isClosed("Filter ODK"), { message: "a press outside left the ODK filter open" });

    // Escape, from inside the menu: the focus goes back to the header's summary.
    await filterOdk.click();
    const offense = await driver.wait(until.elementLocated(By.xpath('//*[@aria-label="Filter ODK"]//label[normalize-space()="Offense"]//input')), 10_000);
    await offense.click();
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await waitForPage(app, isClosed("Filter ODK"), { message: "Escape left the ODK filter open" });
    assert.equal(await driver.executeScript("return document.activeElement?.getAttribute('title')"), "Filter ODK");

    // Columns opening.
    await filterOdk.click();
    await waitForPage(app, isOpen("Filter ODK"));
    await (await driver.findElement(By.css(".columns-menu summary"))).click();
    await waitForPage(app, isClosed("Filter ODK"), { message: "Columns opened with the ODK filter still open" });

    // The Columns menu: every entry shown, none under the header, its last one inside the window.
    const menu = await waitForPage(app, `const menu = (() => {${readColumnsMenu}})(); return menu && menu.entries.length > 0 ? menu : null;`);
    const [width, height] = menu.window;
    const texts = menu.entries.map((entry) => entry.text);
    assert.ok(texts.includes("ODK"), JSON.stringify(texts));
    assert.equal(texts.at(-1), "Reset columns");
    for (const entry of menu.entries) {
      assert.ok(entry.top >= 0 && entry.bottom <= height && entry.left >= 0 && entry.right <= width, `${entry.text} lies outside the window: ${JSON.stringify(entry)}`);
      assert.ok(entry.shows, `${entry.text} is covered by ${entry.covering}`);
    }

    // The sidebar's More stands in line with New Folder and Refresh, and looks like them.
    const tools = await driver.executeScript(`
      const box = (element) => { const r = element.getBoundingClientRect(); const s = getComputedStyle(element); return { top: r.top, height: r.height, background: s.backgroundColor, border: s.borderTopColor }; };
      return ["New Folder", "Refresh"].map((name) => [...document.querySelectorAll(".library-tools button")].find((b) => b.textContent.trim() === name))
        .concat(document.querySelector('button[aria-label="More library tools"]')).map(box);`);
    assert.deepEqual(tools[2], tools[1], JSON.stringify(tools));
    assert.deepEqual(tools[0].top, tools[1].top);
  });
});
