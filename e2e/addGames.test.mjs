// Adding games in the real window: a picked folder of season and game folders is read, its cards
// show what the folder names say, the reviewed ready games are added and listed in the sidebar
// (again after a restart), a film's details are edited and it moves, a failing details write
// keeps the typed values, and no source file is ever changed.
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, renameSync, statSync, writeFileSync, rmSync } from "node:fs";
import { homedir } from "node:os";
import { join, relative } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, until } from "selenium-webdriver";
import { makeClip, makeTempFolder, removeFolder, startApp } from "./harness.mjs";
import { pressWhenEnabled, waitForPage } from "./pageHelpers.mjs";

const breakdownCsv = "Play #,ODK,DN,DIST\n1,O,1,10\n2,D,2,7\n";

/** Every file under a folder with its SHA-256, and every folder, as sorted lines. */
function treeListing(root) {
  const lines = [];
  const walk = (folder) => {
    for (const name of readdirSync(folder).sort()) {
      const path = join(folder, name);
      if (statSync(path).isDirectory()) {
        lines.push(`dir ${relative(root, path)}`);
        walk(path);
      } else {
        lines.push(`${relative(root, path)} ${createHash("sha256").update(readFileSync(path)).digest("hex")}`);
      }
    }
  };
  walk(root);
  return lines;
}

const readSidebar = `
  const nav = document.querySelector('nav[aria-label="Library film folders"]');
  if (!nav) return null;
  const text = (element) => element?.textContent.replace(/\\s+/g, " ").trim() ?? null;
  return {
    status: text(document.querySelector(".library-status p")),
    seasonChoices: [...nav.querySelectorAll('select[aria-label="Choose Library Zizi season"] option')].map(text),
    games: [...nav.querySelectorAll(".library-game-title")].map(text),
  };`;

const readCards = `
  const dialog = document.querySelector('[role="dialog"][data-tour-id="add-games-review"]');
  if (!dialog) return null;
  const text = (element) => element?.textContent.replace(/\\s+/g, " ").trim() ?? null;
  return [...dialog.querySelectorAll(".add-game-card")].map((card) => ({
    title: text(card.querySelector(".add-game-card-title")),
    line: text(card.querySelector(".add-game-card-line")),
    counts: text(card.querySelector(".add-game-card-counts")),
    badges: [...card.querySelectorAll(".add-game-badge")].map(text),
  }));`;

function cardOf(driver, title) {
  return driver.findElement(By.xpath(`//article[contains(@class,'add-game-card')][.//span[@class='add-game-card-title' and normalize-space()=${JSON.stringify(title)}]]`));
}

/** Clicks a control once it is shown: a card's parts appear a moment after its summary is clicked. */
async function clickWhenShown(element) {
  await element.getDriver().wait(until.elementIsVisible(element), 10_000);
  await element.click();
}

async function chooseOption(select, label) {
  await select.getDriver().wait(until.elementIsVisible(select), 10_000);
  await select.findElement(By.xpath(`.//option[normalize-space()=${JSON.stringify(label)}]`)).click();
}

describe("adding games", () => {
  let root;
  let clipFolder;
  let app;
  let before_;

  before(async () => {
    // Under the home folder: folders named like "tmp" are never proposed.
    root = mkdtempSync(join(homedir(), "velic-add-games-"));
    clipFolder = makeTempFolder("velic-e2e-clip-");
    const clip = makeClip(clipFolder, "clip.mp4", 1);
    const put = (folder, clips, extra = {}) => {
      mkdirSync(join(root, folder), { recursive: true });
      for (let number = 1; number <= clips; number += 1) {
        copyFileSync(clip, join(root, folder, `Wide - Clip ${String(number).padStart(3, "0")}.mp4`));
      }
      for (const [name, content] of Object.entries(extra)) writeFileSync(join(root, folder, name), content);
    };
    put("2024 Football/2024-09-06 vs Central", 2, { "plays.csv": breakdownCsv });
    put("2024 Football/2024-09-13 at North", 2, { "a.csv": breakdownCsv, "b.csv": breakdownCsv });
    put("2024 Football/Clips", 1);
    before_ = treeListing(root);
    app = await startApp({ dialogAnswers: [root] });
  });

  after(async () => {
    await app?.quit();
    if (app) removeFolder(app.home);
    if (root) removeFolder(root);
    if (clipFolder) removeFolder(clipFolder);
  });

  test("the picked folder's cards are reviewed and the ready games are added and listed", async () => {
    const { driver } = app;
    await (await driver.wait(until.elementLocated(By.css('button[aria-label="Add film from a folder"]')), 15_000)).click();
    const cards = await waitForPage(app, `const cards = (() => {${readCards}})(); return cards && cards.length === 3 ? cards : null;`, {
      message: "the review never showed three cards",
    });
    assert.deepEqual(
      cards.map((card) => [card.title, card.line, card.counts]),
      [
        ["2024-09-06 vs Central", "Football - 2024 - 2024-09-06 - vs Central", "2 videos / 1 breakdown"],
        ["2024-09-13 at North", "Football - 2024 - 2024-09-13 - @ North", "2 videos / 2 breakdowns - choose one"],
        ["Clips", "Football - 2024", "1 video / No breakdown"],
      ],
    );
    assert.deepEqual(cards[0].badges, ["Game", "Ready", "Breakdown Found"]);
    assert.deepEqual(cards[1].badges, ["Game", "Needs Review", "Multiple Breakdowns"]);

    // North: choose a breakdown, then mark it Ready.
    await (await cardOf(driver, "2024-09-13 at North")).findElement(By.css(".add-game-card-summary")).click();
    const north = await cardOf(driver, "2024-09-13 at North");
    await chooseOption(await north.findElement(By.xpath(".//label[span='Choose breakdown']//select")), "b.csv");
    await clickWhenShown(await north.findElement(By.xpath(".//label[contains(@class,'add-game-ready-toggle')]//input")));
    // Clips: exclude it.
    await (await cardOf(driver, "Clips")).findElement(By.css(".add-game-card-summary")).click();
    await clickWhenShown(await (await cardOf(driver, "Clips")).findElement(By.xpath(".//button[normalize-space()='Exclude']")));
    const summary = await waitForPage(
      app,
      `const status = document.querySelector('.add-games-review-summary'); return status && status.textContent.includes("1 excluded") ? status.textContent : null;`,
    );
    assert.equal(summary, "3 detected2 ready1 excluded");
    await driver.findElement(By.xpath("//button[normalize-space()='Add 2 Ready Zizi']")).click();

    const listed = await waitForPage(
      app,
      `if (document.querySelector('[data-tour-id="add-games-review"]')) return null; const read = (() => {${readSidebar}})(); return read && read.games.length === 2 ? read : null;`,
      { message: "the added games never showed in the sidebar" },
    );
    assert.equal(listed.status, "Added 2 new zizi folders. 1 folder was already in Velic Zizi or still need review.");
    assert.ok(listed.seasonChoices.includes("2024"), JSON.stringify(listed.seasonChoices));
    const saved = readdirSync(join(app.appDataDir, "game-data")).filter((name) => name.endsWith(".json"));
    assert.equal(saved.length, 2);
  });

  test("a restart lists the added games again", async () => {
    const home = app.home;
    await app.quit();
    app = await startApp({ home });
    const listed = await waitForPage(app, `const read = (() => {${readSidebar}})(); return read && read.games.length === 2 ? read : null;`, {
      message: "the added games were not listed after a restart",
    });
    assert.equal(listed.games.length, 2);
  });

  test("edited details move the film, and a failed write keeps the typed values", async () => {
    const { driver } = app;
    const editorOf = async (name) => {
      const button = await driver.wait(
        until.elementLocated(By.xpath(`//button[starts-with(@aria-label, 'Edit details for') and contains(@aria-label, ${JSON.stringify(name)})]`)),
        10_000,
      );
      // The restart before this test starts a scan, which keeps the library's entries disabled.
      await pressWhenEnabled(app, button, `the details button of ${name} stayed disabled`);
      return driver.wait(until.elementLocated(By.css('[role="dialog"].zizi-details-dialog')), 10_000);
    };
    let editor = await editorOf("North");
    await chooseOption(await editor.findElement(By.id("zizi-details-season")), "2021");
    const opponent = await editor.findElement(By.xpath(".//label[span='Opponent/Event']//input"));
    await opponent.clear();
    await opponent.sendKeys("Westfield");
    await editor.findElement(By.xpath(".//button[normalize-space()='Save Details']")).click();
    const moved = await waitForPage(
      app,
      `const read = (() => {${readSidebar}})(); return read && read.status === "Zizi details saved. Source files were not changed." && read.seasonChoices.includes("2021") ? read : null;`,
      { message: "the edited film never moved to its new season" },
    );
    assert.ok(moved.seasonChoices.includes("2024"));

    // A plain file where the game data folder belongs makes the write fail, even as root.
    const gameData = join(app.appDataDir, "game-data");
    renameSync(gameData, `${gameData}.kept`);
    writeFileSync(gameData, "not a folder");
    try {
      editor = await editorOf("Central");
      const location = await editor.findElement(By.xpath(".//label[span='Location']//input"));
      await location.sendKeys("Field 2");
      await editor.findElement(By.xpath(".//button[normalize-space()='Save Details']")).click();
      const warning = await waitForPage(
        app,
        `const alert = document.querySelector('.zizi-details-dialog [role="alert"]'); return alert ? alert.textContent : null;`,
      );
      assert.equal(warning, "Velic Zizi could not save these film details. Source files were not changed.");
      assert.equal(await location.getAttribute("value"), "Field 2");
      await editor.findElement(By.xpath(".//button[normalize-space()='Cancel']")).click();
    } finally {
      rmSync(gameData, { force: true });
      renameSync(`${gameData}.kept`, gameData);
    }
  });

  test("no source file or folder was changed", () => {
    assert.deepEqual(treeListing(root), before_);
  });
});
