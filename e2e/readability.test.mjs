// What the real window shows stays readable in the light and the dark theme: the player's details
// bar keeps its labels and values at every pane size the resizer allows, the Favorites table fits
// the pane at the default window size, hovered controls keep their text at 4.5:1 or more (disabled
// ones do not change at all), and checkboxes read as unticked, ticked and partly ticked.
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { homedir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, until } from "selenium-webdriver";
import { makeClip, makeTempFolder, removeFolder, startApp } from "./harness.mjs";
import { decodePng, gameIdForFolder, meanBrightness, startWithLibrary, waitForPage } from "./pageHelpers.mjs";

const themes = ["light", "dark"];

/** Applies a theme as the page's appearance does: the root's data-theme and colour scheme. */
async function useTheme(app, theme) {
  await app.driver.executeScript(
    `document.documentElement.setAttribute("data-theme", arguments[0]); document.documentElement.style.colorScheme = arguments[0];`,
    theme,
  );
  await app.settleFrames();
}

// Every hover rule of the page's style sheets is copied onto a marker class, so that each visible
// control can be shown hovered in turn. Answers the hovered texts under 4.5:1 and the disabled
// controls whose colours change on hover.
const hoverAudit = `
  const rules = [];
  const collect = (rule) => {
    if (rule instanceof CSSStyleRule) {
      if (rule.selectorText.includes(":hover")) rules.push(rule.cssText.replaceAll(":hover", ".velic-test-hover"));
    } else if (rule.cssRules) {
      for (const inner of rule.cssRules) collect(inner);
    }
  };
  for (const sheet of document.styleSheets) for (const rule of sheet.cssRules) collect(rule);
  const marker = document.createElement("style");
  marker.textContent = rules.join("\\n");
  document.head.append(marker);

  // Computed colours come as rgb(), rgba() or color(srgb ...) with channels from 0 to 1.
  const parse = (text) => {
    const numbers = text.match(/[\\d.]+/g).map(Number);
    const scale = text.startsWith("color(") ? 255 : 1;
    return [numbers[0] * scale, numbers[1] * scale, numbers[2] * scale, numbers.length > 3 ? numbers[3] : 1];
  };
  const backgroundOf = (element) => {
    const layers = [];
    for (let node = element; node; node = node.parentElement) {
      const colour = parse(getComputedStyle(node).backgroundColor);
      if (colour[3] > 0) layers.push(colour);
      if (colour[3] >= 1) break;
    }
    return layers.reverse().reduce((below, [r, g, b, a]) => [r, g, b].map((value, index) => value * a + below[index] * (1 - a)), [255, 255, 255]);
  };
  const luminance = (rgb) => {
    const [r, g, b] = rgb.map((value) => {
      const c = value / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const ratio = (a, b) => {
    const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (high + 0.05) / (low + 0.05);
  };
  const name = (element) => (element.getAttribute("aria-label") || element.textContent).replace(/\\s+/g, " ").trim().slice(0, 40);
  const textHolders = (element) =>
    [element, ...element.querySelectorAll("*")].filter(
      (node) => [...node.childNodes].some((child) => child.nodeType === 3 && child.textContent.trim()) && node.getClientRects().length > 0,
    );
  const looks = (element) => [element, ...element.querySelectorAll("*")].map((node) => {
    const style = getComputedStyle(node);
    return style.backgroundColor + "|" + style.color + "|" + style.borderColor;
  }).join(";");

  const found = { unreadable: [], disabledChanges: [], controls: 0 };
  const controls = [...document.querySelectorAll("button, summary, [role=menuitem], tr.review-row")].filter((element) => {
    const box = element.getBoundingClientRect();
    return box.width > 0 && box.height > 0;
  });
  for (const control of controls) {
    found.controls += 1;
    const isDisabled = control.matches(":disabled, [aria-disabled=true]");
    const plain = looks(control);
    control.classList.add("velic-test-hover");
    if (isDisabled) {
      if (looks(control) !== plain) found.disabledChanges.push(name(control));
    } else {
      for (const holder of textHolders(control)) {
        const background = backgroundOf(holder);
        const [r, g, b, a] = parse(getComputedStyle(holder).color);
        const text = [r, g, b].map((value, index) => value * a + background[index] * (1 - a));
        const value = ratio(text, background);
        if (value < 4.5) found.unreadable.push(name(control) + " / " + holder.textContent.trim().slice(0, 20) + ": " + value.toFixed(2));
      }
    }
    control.classList.remove("velic-test-hover");
  }
  marker.remove();
  return found;`;

async function auditHovers(app, where) {
  for (const theme of themes) {
    await useTheme(app, theme);
    const found = await app.driver.executeScript(hoverAudit);
    assert.ok(found.controls > 3, `${where}: only ${found.controls} controls were found`);
    assert.deepEqual(found.unreadable, [], `${where}, ${theme} theme: hovered texts under 4.5:1`);
    assert.deepEqual(found.disabledChanges, [], `${where}, ${theme} theme: disabled controls that change on hover`);
  }
}

async function click(app, xpath) {
  const element = await app.driver.wait(until.elementLocated(By.xpath(xpath)), 20_000, `nothing at ${xpath}`);
  await app.driver.executeScript("arguments[0].scrollIntoView({ block: 'nearest' });", element);
  await app.settleFrames();
  await app.driver.executeScript("arguments[0].click();", element);
}

async function openGame(app, name) {
  await click(app, `//*[contains(@class,'library-game-title') and normalize-space()=${JSON.stringify(name)}]`);
  await waitForPage(app, `return document.querySelector(".player-panel video source") && document.querySelector("tbody tr.review-row") ? true : null`, {
    timeout: 45_000,
    message: `${name} did not open`,
  });
  // The pictures and the colours are read on a still player.
  await app.driver.executeScript(`document.querySelector(".player-panel video")?.pause(); document.activeElement?.blur();`);
}

describe("readable in both themes", () => {
  const longName = "2024-09-14 Larkfen Lions vs Ostwick Owls Varsity";
  let root;
  let clipFolder;
  let game;
  let app;

  before(async () => {
    root = mkdtempSync(join(homedir(), "velic-film-"));
    clipFolder = makeTempFolder("velic-e2e-readable-");
    const clip = makeClip(clipFolder, "clip.mp4", 4);
    game = join(root, "2024 Season", longName);
    mkdirSync(game, { recursive: true });
    for (let number = 1; number <= 4; number += 1) copyFileSync(clip, join(game, `Wide - Clip 00${number}.mp4`));
    writeFileSync(
      join(game, "plays.csv"),
      "PLAY #,ODK,DN,DIST,PLAY TYPE,RESULT,GN/LS,YARD LN,HASH,OFF FORM,OFF PLAY\n" +
        "1,O,1,10,Run,Rush,3,-25,L,Trips Right,Inside Zone\n2,D,2,7,Pass,Complete,12,+40,M,Doubles,Slant Flat\n" +
        "3,K,,,Punt,,,,,,\n4,O,3,2,Run,Rush,1,+12,R,Ace,Power\n",
    );
    // Clip 2 is a favourite and already in the saved playlist "Scouting".
    const first = await startWithLibrary({ libraryRoots: [root] }, { dialogAnswers: [root] });
    mkdirSync(join(first.appDataDir, "game-data"), { recursive: true });
    writeFileSync(
      join(first.appDataDir, "game-data", `${gameIdForFolder(game)}.json`),
      JSON.stringify({ version: 1, gameFolderPath: game, clips: { "clip-2": { clipNumber: 2, favorite: true } } }),
    );
    mkdirSync(join(first.appDataDir, "workspace-settings"), { recursive: true });
    writeFileSync(
      join(first.appDataDir, "workspace-settings", "settings.json"),
      JSON.stringify({ version: 1, globalPlaylists: [{ id: "scouting", name: "Scouting", items: [{ gamePath: game, clipId: "clip-2" }] }] }),
    );
    const home = first.home;
    await first.quit();
    app = await startApp({ home, dialogAnswers: [root] });
    await openGame(app, "Ostwick Owls Varsity");
  });

  after(async () => {
    await app?.quit();
    if (app) removeFolder(app.home);
    if (root) removeFolder(root);
    if (clipFolder) removeFolder(clipFolder);
  });

  test("the details bar keeps every label and value inside it at the smallest and the largest pane size", async () => {
    const { driver } = app;
    const readBar = `
      const bar = document.querySelector(".player-clip-details").getBoundingClientRect();
      const stage = document.querySelector(".video-stage").getBoundingClientRect();
      const parts = [...document.querySelectorAll(".player-clip-details :is(.overlay-clip-counter, .overlay-clip-label, .overlay-detail-label, .overlay-detail-value)")];
      return {
        pane: document.querySelector("main.workspace-main").style.getPropertyValue("--player-video-height"),
        stageHeight: stage.height,
        outside: parts.filter((part) => {
          const box = part.getBoundingClientRect();
          return box.height < 12 || box.top < bar.top - 0.5 || box.bottom > bar.bottom + 0.5 || box.bottom > stage.top + 0.5;
        }).map((part) => part.textContent),
        count: parts.length,
      };`;
    for (const [direction, size] of [[-1, "240px"], [1, null]]) {
      const handle = await driver.findElement(By.css("button.review-pane-resize-handle:not(:disabled)"));
      const { x, height } = await driver.executeScript(
        "const box = arguments[0].getBoundingClientRect(); return { x: Math.round(box.left + box.width / 2), height: window.innerHeight };",
        handle,
      );
      // As far as the window lets the pointer go: the resizer holds the size at its bounds.
      const y = direction < 0 ? 1 : height - 2;
      await driver.actions().move({ origin: handle }).press().move({ origin: "viewport", x, y, duration: 100 }).release().perform();
      const read = await waitForPage(
        app,
        `const read = (() => {${readBar}})(); return ${size ? `read.pane === ${JSON.stringify(size)}` : "read.pane !== '240px'"} ? read : null;`,
        { message: `the pane did not reach its ${direction < 0 ? "smallest" : "largest"} size` },
      );
      assert.equal(read.count, 14, "the counter, the clip's name and six labelled values");
      assert.deepEqual(read.outside, [], `at the pane size ${read.pane}, parts of the details bar lie outside it`);
      assert.ok(read.stageHeight > 40, `the picture has ${read.stageHeight}px left`);
    }
    // A double click gives the pane its default size again, and the table room below it.
    await driver.actions().doubleClick(await driver.findElement(By.css("button.review-pane-resize-handle:not(:disabled)"))).perform();
    await waitForPage(app, `return document.querySelector("tbody tr.review-row")?.getBoundingClientRect().bottom < window.innerHeight ? true : null`, {
      message: "the table stayed out of view",
    });
  });

  test("checkboxes read as unticked, ticked and partly ticked", async () => {
    const { driver } = app;
    await driver.executeScript(`document.querySelectorAll("tbody tr.review-row .manual-select-column input")[1].click();`);
    await waitForPage(app, `return document.querySelector("thead .manual-select-column input")?.indeterminate ? true : null`, {
      message: "the header's box is not partly ticked after one row was ticked",
    });
    for (const theme of themes) {
      await useTheme(app, theme);
      // Inside each box (its border left out) against the cell around it.
      const boxes = await driver.executeScript(`
        return [...document.querySelectorAll(".review-table .manual-select-column input")].slice(0, 3).map((box) => {
          const rect = box.getBoundingClientRect();
          const cell = box.closest("th, td").getBoundingClientRect();
          return { checked: box.checked, partly: box.indeterminate, inner: { x: Math.round(rect.left + 3), y: Math.round(rect.top + 3), width: Math.round(rect.width - 6), height: Math.round(rect.height - 6) },
            around: { x: Math.round(cell.left + 2), y: Math.round(cell.top + 2), width: Math.round(rect.left - cell.left - 4), height: Math.round(cell.height - 4) } };
        });`);
      const image = decodePng(Buffer.from(await driver.takeScreenshot(), "base64"));
      const states = boxes.map((box) => ({
        state: box.partly ? "partly" : box.checked ? "ticked" : "unticked",
        difference: Math.abs(meanBrightness(image, box.inner) - meanBrightness(image, box.around)),
      }));
      assert.deepEqual(states.map((box) => box.state), ["partly", "unticked", "ticked"]);
      for (const box of states) {
        if (box.state === "unticked") assert.ok(box.difference < 12, `${theme}: an unticked box is filled (${JSON.stringify(states)})`);
        else assert.ok(box.difference > 30, `${theme}: a ${box.state} box looks empty (${JSON.stringify(states)})`);
      }
    }
    await driver.executeScript(`document.querySelectorAll("tbody tr.review-row .manual-select-column input")[1].click();`);
    await useTheme(app, "light");
  });

  test("hovered controls of the review keep their text readable and disabled ones do not change", async () => {
    const disabled = await app.driver.executeScript(`return [...document.querySelectorAll("button:disabled")].map((button) => button.textContent.trim())`);
    assert.ok(disabled.includes("Clear filters"), `Clear filters is enabled: ${JSON.stringify(disabled)}`);
    await auditHovers(app, "the review");
  });

  test("the Add to Playlist dialog's choices keep readable hovers, the clip's own playlist marked and disabled", async () => {
    await click(app, `//section[@aria-label="Import review table"]//button[@aria-label="Actions for clip 2"]`);
    await click(app, `//*[@role="menu"]//button[@role="menuitem" and normalize-space()="Add to Playlist"]`);
    const choice = await app.driver.wait(until.elementLocated(By.css(".global-playlist-dialog .global-playlist-choice")), 15_000);
    assert.deepEqual(await app.driver.executeScript("return [...arguments[0].children].map((part) => part.textContent)", choice), ["Scouting", "Already in playlist"]);
    assert.equal(await choice.isEnabled(), false);
    await auditHovers(app, "the Add to Playlist dialog");
    await click(app, `//*[contains(@class,"global-playlist-dialog")]//button[normalize-space()="Cancel"]`);
    await waitForPage(app, `return document.querySelector(".global-playlist-dialog") ? null : true`, { message: "the dialog did not close" });
  });

  test("the Favorites table fits the pane at the default window size, however long the game's name", async () => {
    await click(app, `//button[starts-with(normalize-space(), "All")]`);
    const table = await waitForPage(
      app,
      `const wrap = document.querySelector(".favorites-view .table-wrap");
      const actions = wrap?.querySelector("thead th:last-child");
      if (!actions || !wrap.querySelector("td.source-film-cell")) return null;
      return { client: wrap.clientWidth, scroll: wrap.scrollWidth, actions: actions.textContent.trim(), actionsRight: actions.getBoundingClientRect().right, wrapRight: wrap.getBoundingClientRect().right,
        name: wrap.querySelector("td.source-film-cell").getBoundingClientRect().width, window: [window.innerWidth, window.innerHeight] };`,
      { timeout: 30_000, message: "the Favorites table did not show" },
    );
    assert.deepEqual(table.window, [1280, 800]);
    assert.ok(table.scroll <= table.client, `the table is ${table.scroll}px wide in a ${table.client}px pane`);
    assert.equal(table.actions, "Actions");
    assert.ok(table.actionsRight <= table.wrapRight, "the Actions header is cut");
    assert.ok(table.name >= 90, `the game's name has ${table.name}px`);
    await auditHovers(app, "the Favorites");
  });

  test("the Add Game(s) Review cards keep readable hovers", async () => {
    await click(app, `//button[normalize-space()="Add Game(s)"]`);
    await waitForPage(app, `return document.querySelector('[data-tour-id="add-games-review"] .add-game-card-summary') ? true : null`, {
      timeout: 30_000,
      message: "the Add Game(s) Review did not show its cards",
    });
    await auditHovers(app, "the Add Game(s) Review");
  });
});
