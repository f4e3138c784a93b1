// Workspace Settings benchmark, in the real window (not a test): a settings file of 30
// organisations, 300 teams, 3,000 seasons and 20 saved playlists of 500 clip references each.
// Prints, as median (range) over BENCH_ROUNDS program starts: opening Settings until the settings
// are loaded; Teams & Seasons, scrolled to its end, until the last team row is drawn; switching
// categories until the category shows pressed; Teams & Seasons shown again the same way; a
// keystroke in "Team name" until the field holds it; "Save Settings" to "Workspace Settings
// saved."; each step until its change shows and two frames later. Reference for Teams & Seasons, the switches and the keystrokes: the window's frame
// floor on the idle page right before each (bench/window.mjs); the other figures stand against
// their targets.
//
//   node bench/settings-dialog.mjs     (BENCH_ROUNDS, default 3; BENCH_SMOKE=1: 3 organisations, one round)
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import {
  benchRounds,
  comparisonLine,
  finishFigures,
  installPageBench,
  makeBenchFolder,
  median,
  printFigure,
  removeBenchFolder,
  sized,
  startProgram,
  stopProgram,
  valueLine,
} from "./window.mjs";

const rounds = benchRounds(3);
const organizationCount = sized(30, 3);
const teamsPerOrganization = sized(10, 3);
const seasonsPerTeam = sized(10, 2);
const playlistCount = sized(20, 2);
const clipsPerPlaylist = sized(500, 20);

function largeSettings() {
  const organizations = [];
  const teams = [];
  const seasons = [];
  for (let o = 0; o < organizationCount; o += 1) {
    const organizationId = `org_bench${o}`;
    organizations.push({ localOrganizationId: organizationId, displayName: `School ${o}`, aliases: [`School ${o}`, `S${o}`] });
    for (let t = 0; t < teamsPerOrganization; t += 1) {
      const teamId = `team_bench${o}x${t}`;
      teams.push({
        localTeamId: teamId,
        localOrganizationId: organizationId,
        displayName: `School ${o} Team ${t}`,
        sportProfileId: ["football", "soccer", "basketball", "volleyball", "generic"][t % 5],
        level: ["Varsity", "JV", "Freshman"][t % 3],
        aliases: [`School ${o} Team ${t}`],
        currentSeasonId: `season_bench${o}x${t}x0`,
        currentSeasonLabel: "2016",
      });
      for (let s = 0; s < seasonsPerTeam; s += 1) {
        seasons.push({ localSeasonId: `season_bench${o}x${t}x${s}`, teamId, seasonLabel: String(2016 + s) });
      }
    }
  }
  const now = new Date().toISOString();
  const globalPlaylists = Array.from({ length: playlistCount }, (_, p) => ({
    id: `playlist-${p}`,
    name: `Playlist ${p}`,
    createdAt: now,
    updatedAt: now,
    items: Array.from({ length: clipsPerPlaylist }, (_, c) => ({ gamePath: `/media/film/2024/Game ${c % 40}`, clipId: `clip-${c}` })),
  }));
  return {
    version: 1,
    updatedAt: now,
    localOrganizationId: "org_bench0",
    activeTeamId: "team_bench0x0",
    organizations,
    teams,
    seasons,
    globalPlaylists,
    workspace: { organizationName: "School 0" },
    defaults: { sportProfileId: "football" },
  };
}

// In the page: every step waits for its change and then for two frames; the switches and the
// keystrokes take the idle frame floor right before.
const measureScript = `
  const [names, done] = arguments;
  const { frameFloor, settle, timed } = window.__velicBenchPage;
  const until = (test, what, figure = "Workspace Settings", limit = 60000) => window.__velicBenchPage.until(test, figure, what, limit);
  const dialog = () => document.querySelector('form[aria-label="Workspace Settings"]');
  const category = (id) => document.getElementById("settings-category-" + id);
  const button = (text) => [...dialog().querySelectorAll("button")].find((element) => element.textContent.trim() === text);
  const setValue = (input, value) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  };
  (async () => {
    const opener = [...document.querySelectorAll('footer button[aria-label="Open Workspace Settings"]')][0];
    await until(() => opener && !opener.disabled, "the Open Workspace Settings button enabled", names.open);
    let begin = performance.now();
    opener.click();
    const open = (await settle(() => dialog() && category("teams"), names.open, "the dialog with its categories", 60000)) - begin;

    // A long list draws its teams as they come near the visible part: the content region is
    // scrolled to its end until the last team's row is drawn.
    const lastTeam = ${JSON.stringify(`School ${organizationCount - 1} Team ${teamsPerOrganization - 1}`)};
    const content = () => document.getElementById("workspace-settings-content");
    const teamsFloor = await frameFloor(names.teams);
    begin = performance.now();
    category("teams").click();
    const teams = (await settle(() => {
      const region = content();
      if (region) region.scrollTop = region.scrollHeight;
      return [...dialog().querySelectorAll(".workspace-team-row strong")].some((name) => name.textContent === lastTeam);
    }, names.teams, "the last team " + lastTeam, 60000)) - begin;

    const switches = [];
    const switchFloors = [];
    for (const id of ["general", "zizi", "export", "help", "about", "advanced", "general"]) {
      const result = await timed(names.switch, () => category(id).click(), () => category(id).getAttribute("aria-pressed") === "true", "the category " + id + " shown pressed");
      switches.push(result.ms);
      switchFloors.push(result.floor);
    }

    // Teams & Seasons once more: the first showing pays what is drawn first in the run (the
    // first scrolled region the compositor draws, whose shaders software GL compiles then);
    // this one shows the list's own cost.
    const teamsAgainFloor = await frameFloor(names.teamsAgain);
    begin = performance.now();
    category("teams").click();
    const teamsAgain = (await settle(() => {
      const region = content();
      if (region) region.scrollTop = region.scrollHeight;
      return [...dialog().querySelectorAll(".workspace-team-row strong")].some((name) => name.textContent === lastTeam);
    }, names.teamsAgain, "the last team " + lastTeam, 60000)) - begin;

    await until(() => button("Add Organization"), "the Teams & Seasons buttons");
    button("Add Team").click();
    await until(() => dialog().querySelector(".workspace-team-editor"), "the team editor", names.keystroke);
    const name = [...dialog().querySelectorAll(".workspace-team-editor input")][0];
    const keystrokes = [];
    const keystrokeFloors = [];
    let text = "";
    for (const letter of ${JSON.stringify(sized("Wexmoor Wolves Varsity", "Wex"))}) {
      text += letter;
      const result = await timed(names.keystroke, () => setValue(name, text), () => name.isConnected && name.value === text, "the field holding " + JSON.stringify(text));
      keystrokes.push(result.ms);
      keystrokeFloors.push(result.floor);
    }
    button("Cancel").click();
    await until(() => !dialog().querySelector(".workspace-team-editor"), "the team editor closed");
    await until(() => !button("Save Settings").disabled, "Save Settings enabled", names.save);

    begin = performance.now();
    button("Save Settings").click();
    const save = (await settle(() => dialog().textContent.includes("Workspace Settings saved."), names.save, "'Workspace Settings saved.'", 60000)) - begin;
    done({ open, teams, teamsFloor, teamsAgain, teamsAgainFloor, switches, switchFloors, keystrokes, keystrokeFloors, save });
  })().catch((error) => done({ error: String(error && error.message || error) }));`;

const names = {
  open: "open Settings until the settings are loaded",
  teams: `Teams & Seasons scrolled to its end until the last of ${organizationCount * teamsPerOrganization} team rows is drawn`,
  teamsAgain: "Teams & Seasons shown again, scrolled to its end until its last team row is drawn",
  switch: "switch category until it shows pressed (median of 7 switches per run)",
  keystroke: "keystroke in Team name until the field holds it (median per run)",
  save: '"Save Settings" to "Workspace Settings saved."',
};

function line(label, values, target) {
  printFigure(() => valueLine(label, "ms", values, { digits: 1, target: target === "none" ? null : target }));
}

const folder = makeBenchFolder();
try {
  const runs = [];
  for (let round = 0; round < rounds; round += 1) {
    const home = join(folder, `home-${round}`);
    const settingsFolder = join(home, "data", "com.morvane.app", "workspace-settings");
    mkdirSync(settingsFolder, { recursive: true });
    writeFileSync(join(settingsFolder, "settings.json"), JSON.stringify(largeSettings(), null, 2));
    const program = await startProgram("app", { home });
    try {
      await program.app.driver.manage().setTimeouts({ script: 300_000 });
      await installPageBench(program.app);
      const result = await program.app.driver.executeAsyncScript(measureScript, names);
      if (result.error) throw new Error(result.error);
      runs.push(result);
    } finally {
      await stopProgram(program);
    }
  }
  line(names.open, runs.map((run) => run.open), "none");
  const vs = (label, key, floorKey, target) =>
    printFigure(() =>
      comparisonLine(`${label} (reference: the idle frame floor)`, "ms", runs.map((run) => median([run[key]].flat())), runs.map((run) => median([run[floorKey]].flat())), { digits: 1, target }),
    );
  vs(names.teams, "teams", "teamsFloor", "≤ 3, under 200 ms");
  vs(names.teamsAgain, "teamsAgain", "teamsAgainFloor", "≤ 3");
  vs(names.switch, "switches", "switchFloors", "< 50 ms");
  vs(names.keystroke, "keystrokes", "keystrokeFloors", "median < 16 ms");
  line(names.save, runs.map((run) => run.save), "< 300 ms");
  finishFigures();
} finally {
  removeBenchFolder(folder);
}
