// Workspace Settings in the real window: a new user's teams, seasons and preferences survive a
// save and a restart, a failed write loses nothing, FFmpeg chosen in Export keeps the unsaved
// draft, the data backup, and the library tools of Advanced.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, afterEach, describe, test } from "node:test";
import { By, Key, until } from "selenium-webdriver";
import { makeTempFolder, removeFolder, startApp } from "./harness.mjs";
import { libraryStateKey, waitForPage } from "./pageHelpers.mjs";

const dialogPath = "//form[@aria-label='Workspace Settings']";
const saveFailed = "Velic Zizi could not save Workspace Settings. Your film files were not changed.";
const unsavedHint = "Unsaved changes. Click Save Settings to keep them after closing.";

const literal = (text) => JSON.stringify(text);

function settingsFile(app) {
  return join(app.appDataDir, "workspace-settings", "settings.json");
}

function storedSettings(app) {
  return JSON.parse(readFileSync(settingsFile(app), "utf8"));
}

async function button(app, name, scope = dialogPath) {
  return app.driver.wait(until.elementLocated(By.xpath(`${scope}//button[normalize-space()=${literal(name)}]`)), 10_000);
}

async function click(app, name, scope, timeout = 10_000) {
  const element = await button(app, name, scope);
  await app.driver.wait(until.elementIsEnabled(element), timeout);
  await element.click();
}

// Clicks from a timer inside the page, so a confirm() the click opens never holds the command.
async function clickLater(app, name) {
  await app.driver.executeScript("const element = arguments[0]; setTimeout(() => element.click(), 0);", await button(app, name));
}

/** The control a label of the dialog names. */
async function control(app, label) {
  return app.driver.wait(
    until.elementLocated(By.xpath(`${dialogPath}//*[@id=${dialogPath}//label[normalize-space()=${literal(label)}]/@for]`)),
    10_000,
  );
}

async function choose(app, label, value) {
  await (await control(app, label)).findElement(By.css(`option[value=${literal(value)}]`)).click();
}

async function typeInto(app, label, text) {
  await (await control(app, label)).sendKeys(text);
}

async function showText(app, text, message) {
  return waitForPage(app, `return document.body.innerText.includes(${literal(text)});`, { message: message ?? `never showed: ${text}` });
}

async function openSettings(app) {
  const opener = await app.driver.wait(until.elementLocated(By.xpath("//footer//button[@aria-label='Open Workspace Settings']")), 10_000);
  await app.driver.wait(until.elementIsEnabled(opener), 10_000);
  await opener.click();
  await app.driver.wait(until.elementLocated(By.xpath(`${dialogPath}//nav[@aria-label='Settings categories']`)), 15_000);
}

async function openPanel(app, summary) {
  await (await app.driver.findElement(By.xpath(`${dialogPath}//summary[normalize-space()=${literal(summary)}]`))).click();
}

async function showCategory(app, label) {
  await click(app, label, `${dialogPath}//nav`);
}

/** Presses Save Settings once it is enabled (the FFmpeg check of the opening may still run) and waits for the outcome. */
async function saveSettings(app, outcome = "Workspace Settings saved.") {
  await click(app, "Save Settings", dialogPath, 60_000);
  await showText(app, outcome);
}

const readTeams = `
  const section = document.querySelector('[data-tour-id="teams-seasons-settings"]');
  if (!section) return null;
  return [...section.querySelectorAll(".workspace-team-group")].map((group) => ({
    row: group.querySelector(".workspace-team-row").innerText.replace(/\\s+/g, " ").trim(),
    active: group.querySelector(".workspace-team-row").classList.contains("active"),
    seasons: [...group.querySelectorAll(".workspace-season-row")].map((row) => row.innerText.replace(/\\s+/g, " ").trim()),
  }));`;

async function addTeamAndSeason(app) {
  await showCategory(app, "Teams & Seasons");
  await click(app, "Add Organization");
  await typeInto(app, "Organization / School name", "Wexmoor High School");
  await click(app, "Save Organization");
  await click(app, "Add Team", `${dialogPath}//strong[normalize-space()='Wexmoor High School']/ancestor::*[contains(@class, 'workspace-organization-group')][1]`);
  await typeInto(app, "Team name", "Wexmoor");
  await click(app, "Save Team");
  await click(app, "Add Season");
  await typeInto(app, "Season for Wexmoor", "2024-25");
  await click(app, "Save Season");
}

describe("Workspace Settings", () => {
  const homes = [];
  const started = [];
  async function start(options = {}) {
    const app = await startApp(options);
    started.push(app);
    if (!options.home) homes.push(app.home);
    return app;
  }

  // Each test's programs end with it; the folders go once every program has ended.
  afterEach(async () => {
    for (const app of started.splice(0)) await app.quit();
  });

  after(async () => {
    for (const app of started.splice(0)) await app.quit();
    for (const home of homes) removeFolder(home);
  });

  test("a new user's team, season, navigation mode and theme survive a save and a restart", async () => {
    const app = await start();
    await openSettings(app);
    await addTeamAndSeason(app);
    const teams = await waitForPage(app, `const teams = (() => {${readTeams}})(); return teams && teams.length ? teams : null;`);
    assert.deepEqual(teams, [{ row: "Wexmoor Football Active Team Edit Team", active: true, seasons: ["2024-25 Current"] }]);
    await showCategory(app, "Zizi & Storage");
    await choose(app, "Default navigation mode", "time");
    await showCategory(app, "General");
    await choose(app, "Theme", "dark");
    await saveSettings(app);

    const saved = storedSettings(app);
    assert.equal(saved.organizations[0].displayName, "Wexmoor High School");
    assert.equal(saved.teams[0].displayName, "Wexmoor");
    assert.equal(saved.teams[0].currentSeasonLabel, "2024-25");
    assert.equal(saved.activeTeamId, saved.teams[0].localTeamId);
    assert.equal(saved.defaults.playbackNavigationMode, "time");
    assert.equal(saved.workspace.organizationName, "Wexmoor High School");
    assert.equal(await app.driver.executeScript("return document.documentElement.dataset.theme"), "dark");
    await app.quit();

    const again = await start({ home: app.home });
    assert.equal(await again.driver.executeScript("return document.documentElement.dataset.theme"), "dark");
    await openSettings(again);
    await showCategory(again, "Teams & Seasons");
    const reloaded = await waitForPage(again, `const teams = (() => {${readTeams}})(); return teams && teams.length ? teams : null;`);
    assert.deepEqual(reloaded, teams);
  });

  test("a long list of teams draws its last team when scrolled to its end, and every team on the way down", async () => {
    // Six organisations of ten teams with three seasons each: more than the list draws at once.
    const home = makeTempFolder();
    homes.push(home);
    const settingsFolder = join(home, "data", "com.morvane.app", "workspace-settings");
    mkdirSync(settingsFolder, { recursive: true });
    const names = [];
    const settings = { version: 1, organizations: [], teams: [], seasons: [], localOrganizationId: "org_0", activeTeamId: "team_0x0" };
    for (let o = 0; o < 6; o += 1) {
      settings.organizations.push({ localOrganizationId: `org_${o}`, displayName: `School ${o}`, aliases: [] });
      for (let t = 0; t < 10; t += 1) {
        names.push(`School ${o} Team ${t}`);
        settings.teams.push({ localTeamId: `team_${o}x${t}`, localOrganizationId: `org_${o}`, displayName: `School ${o} Team ${t}`, aliases: [], sportProfileId: "football" });
        for (let s = 0; s < 3; s += 1) settings.seasons.push({ localSeasonId: `season_${o}x${t}x${s}`, teamId: `team_${o}x${t}`, seasonLabel: String(2020 + s) });
      }
    }
    writeFileSync(join(settingsFolder, "settings.json"), JSON.stringify(settings));
    const app = await start({ home });
    await openSettings(app);
    await showCategory(app, "Teams & Seasons");
    const drawn = "return [...document.querySelectorAll('.workspace-team-row strong')].map((name) => name.textContent);";
    const listed = "return [...document.querySelectorAll('[aria-label^=\"Teams in \"] > [role=listitem]')].map((item) => item.getAttribute('aria-label') ?? item.querySelector('.workspace-team-row strong').textContent);";
    await waitForPage(app, `return document.querySelectorAll('.workspace-team-row').length > 0;`);
    assert.deepEqual(await app.driver.executeScript(listed), names, "every team is listed by name, drawn or not");
    assert.ok((await app.driver.executeScript(drawn)).length < names.length, "the list starts with only its first teams drawn");

    const region = "document.getElementById('workspace-settings-content')";
    await app.driver.executeScript(`${region}.scrollTop = ${region}.scrollHeight;`);
    await waitForPage(app, `return (() => { ${drawn} })().includes("School 5 Team 9");`, { message: "the last team was never drawn at the end of the list" });

    // From the top down, one view at a time: each team is drawn as it comes into view.
    await app.driver.executeScript(`${region}.scrollTop = 0;`);
    for (let step = 0; step < 200; step += 1) {
      const atEnd = await app.driver.executeAsyncScript(`
        const done = arguments[arguments.length - 1];
        const region = ${region};
        region.scrollTop += region.clientHeight;
        requestAnimationFrame(() => requestAnimationFrame(() => done(region.scrollTop + region.clientHeight >= region.scrollHeight - 1)));`);
      if (atEnd) break;
    }
    await waitForPage(app, `return (() => { ${drawn} })().length === ${names.length};`, { message: "a team was never drawn on the way down" });
    assert.deepEqual(await app.driver.executeScript(drawn), names);
  });

  test("a settings file that cannot be written keeps every edit in the dialog until a later save works", async () => {
    const app = await start();
    await openSettings(app);
    await showCategory(app, "Export");
    await choose(app, "Preferred CSV export", "hudl");
    await showCategory(app, "Zizi & Storage");
    await openPanel(app, "Folder defaults");
    await typeInto(app, "Default library folder", "/srv/film");

    // A folder where the settings file belongs.
    mkdirSync(settingsFile(app), { recursive: true });
    await click(app, "Save Settings", dialogPath, 60_000);
    await showText(app, saveFailed);
    assert.equal(await (await control(app, "Default library folder")).getAttribute("value"), "/srv/film");
    await showCategory(app, "Export");
    assert.equal(await (await control(app, "Preferred CSV export")).getAttribute("value"), "hudl");
    await showText(app, unsavedHint);

    rmSync(settingsFile(app), { recursive: true });
    await saveSettings(app);
    const saved = storedSettings(app);
    assert.equal(saved.export.preferredCsvExportType, "hudl");
    assert.equal(saved.library.defaultLibraryRootPath, "/srv/film");
  });

  test("choosing FFmpeg in Export stores it at once and keeps an unsaved edit of General", async () => {
    const app = await start({ dialogAnswers: ["/usr/bin/ffmpeg"] });
    await openSettings(app);
    await showCategory(app, "General");
    await choose(app, "Theme", "dark");
    await showCategory(app, "Export");
    // Named "Video Export Setup" once FFmpeg is ready, "Set Up Video Export" before.
    const setup = await app.driver.wait(
      until.elementLocated(By.xpath(`${dialogPath}//button[normalize-space()='Set Up Video Export' or normalize-space()='Video Export Setup']`)),
      10_000,
    );
    await setup.click();
    // The check that every opening starts verifies FFmpeg first; choosing waits for it.
    await click(app, "Choose FFmpeg", dialogPath, 60_000);
    await app.driver.wait(async () => existsSync(settingsFile(app)) && storedSettings(app).export?.customFfmpegPath === "/usr/bin/ffmpeg", 20_000);
    await waitForPage(
      app,
      `const status = document.querySelector("[aria-label='Workspace Settings'] .export-status-grid dd"); return status && status.textContent === "Ready";`,
      { timeout: 20_000, message: "the Export section never showed Ready" },
    );
    await showText(app, unsavedHint);
    await showCategory(app, "General");
    assert.equal(await (await control(app, "Theme")).getAttribute("value"), "dark");
    assert.notEqual(await app.driver.executeScript("return document.documentElement.dataset.theme"), "dark");
  });

  test("the data backup: nothing to back up on an empty profile, then a backup file without the FFmpeg path", async () => {
    const files = makeTempFolder("velic-e2e-backup-");
    homes.push(files);
    const target = join(files, "team.json");
    const app = await start({ dialogAnswers: [target] });
    await openSettings(app);
    await showCategory(app, "Export");
    await click(app, "Export Data Backup");
    await showText(app, "No Velic Zizi saved game data was found to back up yet.");

    await addTeamAndSeason(app);
    await saveSettings(app);
    await showCategory(app, "Export");
    await click(app, "Export Data Backup");
    // The empty profile asked no file: the first answer goes to this backup.
    await showText(app, "Exported 0 game data records to team.morvane-backup.json.");
    const backup = JSON.parse(readFileSync(join(files, "team.morvane-backup.json"), "utf8"));
    assert.equal(backup.backupVersion, 2);
    assert.ok(!JSON.stringify(backup).includes("customFfmpegPath"));
    assert.ok(JSON.stringify(backup).includes("Wexmoor High School"));
  });

  test("Advanced: Reset Libraries asks first, and Escape drops an unsaved edit", async () => {
    const library = makeTempFolder("velic-e2e-library-");
    homes.push(library);
    const first = await start();
    await first.driver.executeScript(
      `localStorage.setItem("${libraryStateKey}", JSON.stringify({ version: 4, libraryRoots: [arguments[0]] }));`,
      library,
    );
    await first.quit();
    const app = await start({ home: first.home });
    await openSettings(app);
    await showCategory(app, "Zizi & Storage");
    await showText(app, library);

    const reset = async () => {
      await showCategory(app, "Advanced");
      await openPanel(app, "Storage and recovery");
      await clickLater(app, "Reset Libraries");
      await app.driver.wait(until.alertIsPresent(), 10_000);
      return app.driver.switchTo().alert();
    };
    await (await reset()).dismiss();
    await showCategory(app, "Zizi & Storage");
    await showText(app, library);
    assert.ok(await app.driver.executeScript(`return localStorage.getItem("${libraryStateKey}")`));

    await (await reset()).accept();
    await showCategory(app, "Zizi & Storage");
    await showText(app, "Use Add Game(s) in the sidebar to choose your film folders.");
    assert.equal(await app.driver.executeScript(`return localStorage.getItem("${libraryStateKey}")`), null);

    await choose(app, "Default navigation mode", "clips");
    await showText(app, unsavedHint);
    await (await control(app, "Default navigation mode")).sendKeys(Key.ESCAPE);
    await app.driver.wait(async () => (await app.driver.findElements(By.xpath(dialogPath))).length === 0, 10_000);
    await openSettings(app);
    await showCategory(app, "Zizi & Storage");
    assert.equal(await (await control(app, "Default navigation mode")).getAttribute("value"), "");
    assert.ok(!existsSync(settingsFile(app)) || storedSettings(app).defaults.playbackNavigationMode === undefined);
  });
});
