// Workspace Settings benchmark, in the real window (not a test): a settings file of 30
// organisations, 300 teams, 3,000 seasons and 20 saved playlists of 500 clip references each.
// Prints, as median (range) over BENCH_ROUNDS program starts: opening Settings until the settings
// are loaded; Teams & Seasons, scrolled to its end, until the last team row is drawn; switching categories;
// a keystroke in "Team name" to the next frame; "Save Settings" to "Workspace Settings saved.".
// There is no reference program: the figures stand against their targets.
//
//   node bench/settings-dialog.mjs
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { makeBenchFolder, removeBenchFolder, startProgram, stopProgram } from "./window.mjs";

const rounds = Number(process.env.BENCH_ROUNDS ?? 3);
const organizationCount = 30;
const teamsPerOrganization = 10;
const seasonsPerTeam = 10;
const playlistCount = 20;
const clipsPerPlaylist = 500;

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

// In the page: every step waits for its last change and then for the next frame.
const measureScript = `
  const done = arguments[0];
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
  const until = async (test, limit = 60000) => {
    const begin = performance.now();
    while (!test()) {
      if (performance.now() - begin > limit) throw new Error("timed out");
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
  };
  const dialog = () => document.querySelector('form[aria-label="Workspace Settings"]');
  const category = (id) => document.getElementById("settings-category-" + id);
  const button = (text) => [...dialog().querySelectorAll("button")].find((element) => element.textContent.trim() === text);
  const setValue = (input, value) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  };
  (async () => {
    const opener = [...document.querySelectorAll('footer button[aria-label="Open Workspace Settings"]')][0];
    await until(() => opener && !opener.disabled);
    let begin = performance.now();
    opener.click();
    await until(() => dialog() && category("teams"));
    await frame();
    const open = performance.now() - begin;

    // A long list draws its teams as they come near the visible part: the content region is
    // scrolled to its end until the last team's row is drawn.
    const lastTeam = ${JSON.stringify(`School ${organizationCount - 1} Team ${teamsPerOrganization - 1}`)};
    const content = () => document.getElementById("workspace-settings-content");
    begin = performance.now();
    category("teams").click();
    await until(() => {
      const region = content();
      if (region) region.scrollTop = region.scrollHeight;
      return [...dialog().querySelectorAll(".workspace-team-row strong")].some((name) => name.textContent === lastTeam);
    });
    await frame();
    const teams = performance.now() - begin;

    const switches = [];
    for (const id of ["general", "zizi", "export", "help", "about", "advanced", "general"]) {
      begin = performance.now();
      category(id).click();
      await until(() => category(id).getAttribute("aria-pressed") === "true");
      await frame();
      switches.push(performance.now() - begin);
    }

    category("teams").click();
    await until(() => button("Add Organization"));
    button("Add Team").click();
    await until(() => dialog().querySelector(".workspace-team-editor"));
    const name = [...dialog().querySelectorAll(".workspace-team-editor input")][0];
    const keystrokes = [];
    let text = "";
    for (const letter of "Wexmoor Wolves Varsity") {
      text += letter;
      begin = performance.now();
      setValue(name, text);
      await frame();
      keystrokes.push(performance.now() - begin);
    }
    button("Cancel").click();
    await until(() => !dialog().querySelector(".workspace-team-editor"));
    await until(() => !button("Save Settings").disabled);

    begin = performance.now();
    button("Save Settings").click();
    await until(() => dialog().textContent.includes("Workspace Settings saved."));
    await frame();
    const save = performance.now() - begin;
    done({ open, teams, switches, keystrokes, save });
  })().catch((error) => done({ error: String(error && error.message || error) }));`;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function line(label, values, target) {
  const range = `${Math.min(...values).toFixed(1)}–${Math.max(...values).toFixed(1)}`;
  console.log(`${label}: ${median(values).toFixed(1)} ms (${range}), target ${target} (median (range) of ${values.length})`);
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
      const result = await program.app.driver.executeAsyncScript(measureScript);
      if (result.error) throw new Error(result.error);
      runs.push(result);
    } finally {
      await stopProgram(program);
    }
  }
  line("open Settings until the settings are loaded", runs.map((run) => run.open), "none");
  line(`Teams & Seasons scrolled to its end until the last of ${organizationCount * teamsPerOrganization} team rows is drawn`, runs.map((run) => run.teams), "< 200 ms");
  line("switch category (median of 7 switches per run)", runs.map((run) => median(run.switches)), "< 50 ms");
  line("keystroke in Team name to the next frame (median per run)", runs.map((run) => median(run.keystrokes)), "median < 16 ms");
  line('"Save Settings" to "Workspace Settings saved."', runs.map((run) => run.save), "< 300 ms");
} finally {
  removeBenchFolder(folder);
}
