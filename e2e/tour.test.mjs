// The guided tour in the real window, tried as a new user would: it opens by itself on the first
// start, lights up each part of the window it talks about, and once finished stays closed on the
// next start, where Settings > Help shows the version, checks for updates and starts it again.
import assert from "node:assert/strict";
import { test } from "node:test";
import { By, until } from "selenium-webdriver";
import { removeFolder, startApp } from "./harness.mjs";
import { waitForPage } from "./pageHelpers.mjs";

// The tour card's step line, and where the spotlight, the card and a step's target are.
const readTour = `
  const card = document.querySelector('.tour-card[role="dialog"]');
  if (!card) return null;
  const box = (element) => {
    if (!element) return null;
    const { top, left, right, bottom } = element.getBoundingClientRect();
    return { top: Math.round(top), left: Math.round(left), right: Math.round(right), bottom: Math.round(bottom) };
  };
  const target = (id) => box([...document.querySelectorAll("[data-tour-id]")].find((element) => element.getAttribute("data-tour-id") === id));
  return {
    step: card.querySelector(".tour-step-count")?.textContent ?? "",
    title: card.querySelector("h3")?.textContent ?? "",
    card: box(card),
    spotlight: box(document.querySelector(".tour-spotlight")),
    settingsButton: target("sidebar-settings"),
    preview: target("add-games-review"),
    flag: localStorage.getItem("velicZizi.tutorial.firstRunHandled"),
  };`;

async function tourState(app) {
  return app.driver.executeScript(readTour);
}

async function pressCardButton(app, name) {
  await app.driver.findElement(By.xpath(`//div[contains(@class,"tour-card")]//button[normalize-space()=${JSON.stringify(name)}]`)).click();
}

/**
 * Waits until the card shows the given step and, for a step with a target, until the spotlight
 * has moved onto that target (the spotlight is found again on the frame after a step change).
 */
async function waitForStep(app, number, { target } = {}) {
  const lit = target
    ? `const rect = state[${JSON.stringify(target)}];
       if (!rect || !state.spotlight || state.spotlight.top !== rect.top - 10 || state.spotlight.left !== rect.left - 10) return null;`
    : "";
  const state = await waitForPage(
    app,
    `const read = () => { ${readTour} }; const state = read();
     if (!state || state.step !== "Step ${number} of 15") return null;
     ${lit}
     return state;`,
    { message: `the tour never showed step ${number}${target ? ` lighting up ${target}` : ""}` },
  );
  await waitForCardAtRest(app, number);
  return state;
}

/**
 * Waits until the card stays where it is over two frames: the card moves beside its target on
 * the frame after a step change, and a click aimed at it while it moves lands on the backdrop.
 */
async function waitForCardAtRest(app, number) {
  await app.driver.wait(
    () =>
      app.driver.executeAsyncScript(`
        const done = arguments[arguments.length - 1];
        const place = () => JSON.stringify(document.querySelector(".tour-card")?.getBoundingClientRect() ?? null);
        const before = place();
        requestAnimationFrame(() => requestAnimationFrame(() => done(place() === before)));`),
    5_000,
    `the tour card never came to rest on step ${number}`,
  );
}

test("a new user gets the tour once: fifteen steps with their spotlights, then never again but from Settings > Help", async () => {
  const first = await startApp({ newUser: true });
  const home = first.home;
  let firstRunning = true;
  try {
    const welcome = await waitForStep(first, 1);
    assert.equal(welcome.title, "Welcome to Velic Zizi");
    assert.equal(welcome.spotlight, null);
    assert.equal(welcome.flag, null);

    await pressCardButton(first, "Next");
    const teams = await waitForStep(first, 2, { target: "settingsButton" });
    // The Settings button is lit (10 px around it), and the card stands to its right.
    assert.ok(teams.settingsButton, "the sidebar has its Settings button");
    assert.deepEqual(teams.spotlight, {
      top: teams.settingsButton.top - 10,
      left: teams.settingsButton.left - 10,
      right: teams.settingsButton.right + 10,
      bottom: teams.settingsButton.bottom + 10,
    });
    assert.ok(teams.card.left >= teams.settingsButton.right, `card ${JSON.stringify(teams.card)} overlaps its target`);

    await pressCardButton(first, "Next");
    await waitForStep(first, 3);
    await pressCardButton(first, "Next");
    const review = await waitForStep(first, 4, { target: "preview" });
    assert.equal(review.title, "Check the Zizi Details");
    assert.equal(review.spotlight.bottom, review.preview.bottom + 10);

    for (let step = 5; step <= 15; step += 1) {
      await pressCardButton(first, "Next");
      await waitForStep(first, step);
    }
    const help = await tourState(first);
    assert.equal(help.title, "Need Help?");
    assert.equal(help.preview, null);
    await pressCardButton(first, "Finish");
    await waitForPage(first, `return document.querySelector(".tour-card") === null`);
    assert.equal(await first.driver.executeScript('return localStorage.getItem("velicZizi.tutorial.firstRunHandled")'), "true");
    firstRunning = false;
    await first.quit();

    const second = await startApp({ home, newUser: true });
    try {
      // The tour would open within moments of the settings loading; give it ample time.
      await waitForPage(second, `return document.querySelector('[data-tour-id="sidebar-settings"]') !== null`);
      await new Promise((resolve) => setTimeout(resolve, 2500));
      assert.equal(await tourState(second), null);

      // Settings > Help: the Updates section with the version, the not-configured answer of this
      // build, and Start Tutorial, which opens the tour at its first step again.
      await second.driver.findElement(By.css('button[data-tour-id="sidebar-settings"]')).click();
      const helpButton = await second.driver.wait(
        until.elementLocated(By.xpath('//nav[@aria-label="Settings categories"]//button[normalize-space()="Help"]')),
        15_000,
      );
      await helpButton.click();
      const version = await waitForPage(second, `return document.querySelector("[data-app-version]")?.textContent ?? null`);
      assert.match(version, /^\d+\.\d+\.\d+/);
      assert.match(await second.driver.findElement(By.css(".app-updates-section")).getText(), /Current version:/);
      await second.driver.findElement(By.xpath('//button[normalize-space()="Check for Updates"]')).click();
      await waitForPage(
        second,
        `return document.querySelector(".app-updates-status")?.textContent === "Updates are not configured for this build. Contact Velic Zizi support."`,
      );
      await second.driver.findElement(By.xpath('//button[normalize-space()="Start Tutorial"]')).click();
      const restarted = await waitForStep(second, 1);
      assert.equal(restarted.title, "Welcome to Velic Zizi");
    } finally {
      await second.quit();
    }
  } finally {
    // A failed step must not leave the first window open, or the test file never ends.
    if (firstRunning) await first.quit();
    removeFolder(home);
  }
});

test("Escape closes the tour and counts as closing it once", async () => {
  const app = await startApp({ newUser: true });
  try {
    await waitForStep(app, 1);
    await pressCardButton(app, "Next");
    await waitForStep(app, 2, { target: "settingsButton" });
    await app.driver.actions().sendKeys("\uE00C").perform();
    await waitForPage(app, `return document.querySelector(".tour-card") === null`);
    assert.equal(await app.driver.executeScript('return localStorage.getItem("velicZizi.tutorial.firstRunHandled")'), "true");
  } finally {
    await app.quit();
    removeFolder(app.home);
  }
});
