// Export Zizi on the open game in the real window with Debian's FFmpeg: a Single Video with its
// progress line and Open Folder, a cancelled export that leaves nothing behind, Individual Clips
// to a folder, and the breakdown alone as CSV. The test build writes what "Open Folder" reveals
// into the file named by VELIC_TEST_REVEAL_LOG instead of asking a file manager.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, realpathSync, writeFileSync } from "node:fs";
import { homedir } from "node:os";
import { dirname, join } from "node:path";
import { after, afterEach, before, describe, test } from "node:test";
import { By, Key, until } from "selenium-webdriver";
import { makeClip, makeTempFolder, removeFolder } from "./harness.mjs";
import { gameIdForFolder, pressWhenEnabled, startWithLibrary, waitForPage } from "./pageHelpers.mjs";

const cancelledSentence = /^(Clip \d+: )?Export cancelled\. No completed video was published\.$/;
const breakdownText = "PLAY #,ODK,OFF PLAY,DEF FRONT\n1,O,Power,\n2,O,Counter,\n3,D,,Bear\n";

/** A game folder of numbered clips (copies of one clip) with a breakdown. */
function buildGame(root, name, clipSource, clipCount) {
  const folder = join(root, "2024 Season", name);
  mkdirSync(folder, { recursive: true });
  for (let number = 1; number <= clipCount; number += 1) {
    copyFileSync(clipSource, join(folder, `Wide - Clip ${String(number).padStart(3, "0")}.mp4`));
  }
  writeFileSync(join(folder, "plays.csv"), breakdownText);
  return folder;
}

/** A clip long enough that rendering it takes a few seconds, so a cancel lands mid-render. */
function makeLongClip(folder, seconds) {
  const path = join(folder, "long.mp4");
  const result = spawnSync(
    "ffmpeg",
    [
      "-hide_banner", "-loglevel", "error", "-y",
      "-f", "lavfi", "-i", `testsrc2=size=640x360:rate=30:duration=${seconds}`,
      "-f", "lavfi", "-t", String(seconds), "-i", "sine=frequency=440:sample_rate=48000",
      "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path,
    ],
    { encoding: "utf8" },
  );
  if (result.status !== 0) throw new Error(`ffmpeg failed: ${result.stderr}`);
  return path;
}

/** The container duration ffprobe reports, in seconds. */
function probedDuration(path) {
  const result = spawnSync(
    "ffprobe",
    ["-v", "error", "-show_entries", "format=duration", "-of", "default=noprint_wrappers=1:nokey=1", path],
    { encoding: "utf8" },
  );
  if (result.status !== 0) throw new Error(`ffprobe failed: ${result.stderr}`);
  return Number(result.stdout.trim());
}

/** A game data file with a favourite and coach note on clip 1 and clip 2 hidden from review. */
function storeGameData(home, game) {
  const folder = join(home, "data", "com.morvane.app", "game-data");
  mkdirSync(folder, { recursive: true });
  const id = gameIdForFolder(game);
  writeFileSync(
    join(folder, `${id}.json`),
    JSON.stringify({
      version: 1,
      gameId: id,
      gameFolderPath: game,
      updatedAt: "2026-01-01T00:00:00.000Z",
      clips: { "clip-1": { clipNumber: 1, favorite: true, notes: "Watch the edge" } },
      virtualClips: {},
      playlists: [],
      settings: { hiddenClipIds: ["clip-2"] },
    }),
  );
}

/** The environment the running program was started with. */
function programEnvironment(app) {
  const found = spawnSync("pgrep", ["-g", String(app.driverGroup), "-x", "velic-zizi"], { encoding: "utf8" });
  const pid = Number(found.stdout.trim().split("\n")[0]);
  assert.ok(pid > 0, "the program is not running");
  const entries = readFileSync(`/proc/${pid}/environ`, "latin1").split("\0").filter(Boolean);
  return Object.fromEntries(entries.map((entry) => [entry.slice(0, entry.indexOf("=")), entry.slice(entry.indexOf("=") + 1)]));
}

// What the dialog shows: its progress line, result line, export error, output line and buttons.
const readDialog = `
  const dialog = document.querySelector('[role="dialog"][aria-labelledby="zizi-export-title"]');
  if (!dialog) return null;
  const text = (element) => element ? element.textContent.replace(/\\s+/g, " ").trim() : null;
  const status = dialog.querySelector(".zizi-export-status");
  const lines = [...status.querySelectorAll(":scope > p")].map(text);
  const exportButton = [...dialog.querySelectorAll(".zizi-export-actions button")].find((button) => /^Export/.test(button.textContent));
  return {
    progress: lines.find((line) => / · \\d+ \\/ \\d+$/.test(line)) ?? null,
    saved: lines.find((line) => line.startsWith("Saved to ")) ?? null,
    keepOpen: lines.includes("Keep Velic Zizi open until the export finishes."),
    error: text(status.querySelector('[role="alert"]')),
    output: text(dialog.querySelector(".highlight-output-path")),
    exportLabel: exportButton ? text(exportButton) : null,
    exportEnabled: exportButton ? !exportButton.disabled : false,
    cancelShown: [...dialog.querySelectorAll("button")].some((button) => text(button) === "Cancel Export"),
    format: dialog.querySelector('input[name="zizi-export-format"]:checked')?.value ?? null,
    checking: [...dialog.querySelectorAll('[role="status"]')].some((line) => text(line) === "Checking video-export setup…"),
  };`;

async function dialogState(app, condition = "true", message = "the dialog never got there", timeout = 60_000) {
  try {
    return await waitForPage(app, `const dialog = (() => {${readDialog}})(); return dialog && (${condition}) ? dialog : null;`, {
      message,
      timeout,
    });
  } catch (error) {
    // Say what the dialog showed instead.
    const shown = await app.driver.executeScript(readDialog).catch(() => null);
    throw new Error(`${message} (${condition}); the dialog showed ${JSON.stringify(shown)}`, { cause: error });
  }
}

// Every progress line the dialog shows, as it shows it, recorded in the page: lines can come
// and go faster than a test polls.
const recordProgressLines = `
  window.__exportProgressLines = [];
  window.__exportProgressObserver?.disconnect();
  const dialog = document.querySelector('[role="dialog"][aria-labelledby="zizi-export-title"]');
  const record = () => {
    for (const line of dialog.querySelectorAll(".zizi-export-status > p")) {
      const text = line.textContent.trim();
      if (/ · \\d+ \\/ \\d+$/.test(text) && window.__exportProgressLines.at(-1) !== text) window.__exportProgressLines.push(text);
    }
  };
  window.__exportProgressObserver = new MutationObserver(record);
  window.__exportProgressObserver.observe(dialog, { subtree: true, childList: true, characterData: true });`;

async function clickButton(driver, name, scope = "") {
  const button = await driver.wait(
    until.elementLocated(By.xpath(`${scope}//button[normalize-space()=${JSON.stringify(name)}]`)),
    10_000,
  );
  // Pressed from inside the page in the step that finds it enabled: on a busy machine the driver's
  // pointer press on a still, enabled button was seen to reach nothing.
  await driver.wait(
    () => driver.executeScript("if (arguments[0].disabled) return false; arguments[0].click(); return true;", button),
    30_000,
    `the button "${name}" stayed disabled`,
  );
  return button;
}

const inDialog = `//*[@role="dialog"][@aria-labelledby="zizi-export-title"]`;

describe("Export Zizi on the open game", () => {
  let filmRoot;
  let fixtures;
  let exports;
  let tempArea;
  let revealLog;
  let game;
  let app;
  const dialogAnswers = [];

  /** The answer the program's next file dialog gets. */
  function answerNextDialog(answer) {
    dialogAnswers.push(answer);
    app.setDialogAnswers(dialogAnswers);
  }

  before(async () => {
    // Under the home folder: the library scan hides folders named like "tmp".
    filmRoot = mkdtempSync(join(homedir(), "velic-film-"));
    fixtures = makeTempFolder("velic-e2e-export-clips-");
    exports = makeTempFolder("velic-e2e-export-out-");
    tempArea = makeTempFolder("velic-e2e-export-tmp-");
    revealLog = join(fixtures, "revealed.txt");
    game = buildGame(filmRoot, "1 Harlow", makeClip(fixtures, "short.mp4", 2), 3);
    buildGame(filmRoot, "2 Marsh", makeLongClip(fixtures, 30), 3);
    const home = makeTempFolder();
    storeGameData(home, game);

    // The program inherits the driver's environment, which the harness takes from this process.
    const saved = { TMPDIR: process.env.TMPDIR, VELIC_TEST_REVEAL_LOG: process.env.VELIC_TEST_REVEAL_LOG };
    process.env.TMPDIR = tempArea;
    process.env.VELIC_TEST_REVEAL_LOG = revealLog;
    try {
      app = await startWithLibrary({ libraryRoots: [filmRoot], lastOpenedGamePath: game }, { home });
    } finally {
      for (const [name, value] of Object.entries(saved)) {
        if (value === undefined) delete process.env[name];
        else process.env[name] = value;
      }
    }
  });

  after(async () => {
    if (app) {
      await app.quit();
      removeFolder(app.home);
    }
    for (const folder of [filmRoot, fixtures, exports, tempArea]) if (folder) removeFolder(folder);
  });

  /** Opens the dialog from the review toolbar of the game whose status shows `clips`. */
  async function openDialog(clips) {
    await waitForPage(app, `return document.querySelector(".review-status-line")?.textContent.trim() === ${JSON.stringify(clips)};`, {
      timeout: 30_000,
      message: `the game never showed "${clips}"`,
    });
    await clickButton(app.driver, "Export Zizi", `//*[@role="group"][@aria-label="Export"]`);
    await dialogState(app, "true", "the Export Zizi dialog did not open");
  }

  async function chooseFormat(title) {
    const choice = await app.driver.findElement(By.xpath(`${inDialog}//label[.//strong[normalize-space()=${JSON.stringify(title)}]]//input`));
    await choice.click();
    const value = await choice.getAttribute("value");
    await dialogState(app, `dialog.format === ${JSON.stringify(value)}`, `the format ${title} was not chosen`);
  }

  /**
   * Answers the next file dialog with `answer` and presses Choose Destination. A video format's
   * setup check shows its status line above the button while it runs, and the line's going moves
   * the button: a press aimed at the button as the check ends lands beside it. So the press waits
   * for the check to end.
   */
  async function chooseDestination(answer) {
    answerNextDialog(answer);
    await dialogState(app, "!dialog.checking", "the video-export setup check never ended");
    await clickButton(app.driver, "Choose Destination", inDialog);
  }

  async function closeDialog() {
    await clickButton(app.driver, "Close", inDialog);
    await waitForPage(app, `return !document.querySelector('[aria-labelledby="zizi-export-title"]');`);
  }

  /** The paths the program revealed while `action` ran, from the reveal log. */
  async function newlyRevealed(action) {
    const logged = () => (existsSync(revealLog) ? readFileSync(revealLog, "utf8").split("\n").filter(Boolean) : []);
    const before = logged().length;
    await action();
    await app.driver.wait(() => logged().length > before, 10_000, "nothing was revealed");
    // A second line would come at once; give it a moment to show.
    await app.driver.sleep(200);
    return logged().slice(before);
  }

  // A test that failed with the dialog open leaves it for the next one to find closed.
  afterEach(async () => {
    const open = await app?.driver.executeScript(`return Boolean(document.querySelector('[aria-labelledby="zizi-export-title"]'));`);
    if (open) await closeDialog();
  });

  test("a Single Video shows its progress, lands where it was saved and Open Folder reveals it", async () => {
    const output = join(exports, "Harlow highlights");
    await openDialog("2 clips");
    await chooseFormat("Single Video (MP4)");
    await chooseDestination(output);
    // The chosen name gets its ".mp4".
    await dialogState(app, `dialog.output === ${JSON.stringify(`${output}.mp4`)} && dialog.exportEnabled`, "no destination");

    await app.driver.executeScript(recordProgressLines);
    await clickButton(app.driver, "Export", inDialog);
    const done = await dialogState(app, "dialog.saved !== null || dialog.error !== null", "the export never ended", 120_000);
    assert.equal(done.error, null);
    assert.equal(done.saved, `Saved to ${output}.mp4 Open Folder`);
    assert.equal(done.progress, null);
    assert.equal(done.keepOpen, false);

    // The line starts at preparing and moves forward through every clip's render to the join and
    // the final checks. Lines that follow each other at once (the last render's "3 / 3" and the
    // join) may show as one.
    const lines = await app.driver.executeScript("return window.__exportProgressLines");
    assert.equal(lines[0], "Preparing · 0 / 3", JSON.stringify(lines));
    for (const line of ["Rendering clips · 1 / 3", "Rendering clips · 2 / 3", "Combining video · 3 / 3", "Finishing · 3 / 3"]) {
      assert.ok(lines.includes(line), `${line} missing from ${JSON.stringify(lines)}`);
    }
    const phases = ["Preparing", "Rendering clips", "Combining video", "Finishing"];
    const steps = lines.map((line) => {
      const [, label, completed] = /^(.*) · (\d+) \/ 3$/.exec(line);
      assert.ok(phases.includes(label), line);
      return phases.indexOf(label) * 10 + Number(completed);
    });
    assert.deepEqual(steps, [...steps].sort((a, b) => a - b), JSON.stringify(lines));

    // Every play of the film, the hidden one too: three clips of 2 s.
    assert.deepEqual(readdirSync(exports), ["Harlow highlights.mp4"]);
    const duration = probedDuration(`${output}.mp4`);
    assert.ok(Math.abs(duration - 6) < 0.3, `duration ${duration}`);

    const revealed = await newlyRevealed(() => clickButton(app.driver, "Open Folder", inDialog));
    assert.deepEqual(revealed, [realpathSync(`${output}.mp4`)]);
    assert.equal((await dialogState(app)).error, null);
    await closeDialog();
  });

  test("Individual Clips writes every clip file and breakdown.csv into the named folder", async () => {
    const destination = makeTempFolder("velic-e2e-export-clips-to-");
    try {
      await openDialog("2 clips");
      // The dialog opens on Individual Clips with the breakdown included.
      const nameField = await app.driver.findElement(By.xpath(`${inDialog}//label[contains(normalize-space(), "New folder name")]//input`));
      // Typed over the selected name, as a user replaces it.
      await nameField.sendKeys(Key.CONTROL, "a");
      await nameField.sendKeys("Week 3 Harlow");
      await chooseDestination(destination);
      await dialogState(app, `dialog.output === ${JSON.stringify(`${destination}/Week 3 Harlow`)} && dialog.exportEnabled`);
      await clickButton(app.driver, "Export", inDialog);
      const done = await dialogState(app, "dialog.saved !== null || dialog.error !== null", "the export never ended", 60_000);
      assert.equal(done.error, null);
      const folder = join(destination, "Week 3 Harlow");
      assert.equal(done.saved, `Saved to ${folder} Open Folder`);

      assert.deepEqual(readdirSync(destination), ["Week 3 Harlow"]);
      assert.deepEqual(readdirSync(folder).sort(), [
        "Wide - clip 0001.mp4",
        "Wide - clip 0002.mp4",
        "Wide - clip 0003.mp4",
        "breakdown.csv",
      ]);
      // Whole clips are copied unchanged.
      for (const number of [1, 2, 3]) {
        assert.deepEqual(
          readFileSync(join(folder, `Wide - clip 000${number}.mp4`)),
          readFileSync(join(game, `Wide - Clip 00${number}.mp4`)),
        );
      }
      assert.equal(
        readFileSync(join(folder, "breakdown.csv"), "utf8"),
        "\uFEFFClip #,PLAY #,ODK,Offensive Play,Defensive Front\r\n1,1,O,Power,\r\n2,2,O,Counter,\r\n3,3,D,,Bear",
      );

      // Open Folder on a folder reveals an entry inside it.
      const revealed = await newlyRevealed(() => clickButton(app.driver, "Open Folder", inDialog));
      assert.equal(revealed.length, 1);
      assert.equal(dirname(revealed[0]), realpathSync(folder));
      assert.ok(readdirSync(folder).includes(revealed[0].slice(realpathSync(folder).length + 1)), revealed[0]);
      await closeDialog();
    } finally {
      removeFolder(destination);
    }
  });

  test("Export data only closes the dialog and writes the breakdown CSV", async () => {
    await openDialog("2 clips");
    await (await app.driver.findElement(By.xpath(`${inDialog}//summary[normalize-space()="Export data only"]`))).click();
    answerNextDialog(join(exports, "harlow-data"));
    await clickButton(app.driver, "Velic Zizi CSV", inDialog);
    await waitForPage(app, `return !document.querySelector('[aria-labelledby="zizi-export-title"]');`, {
      message: "the dialog stayed open",
    });
    const message = await waitForPage(
      app,
      `return [...document.querySelectorAll(".import-notice")].map((notice) => notice.textContent.trim()).find((text) => text.startsWith("Exported")) ?? null;`,
      { message: "no export message" },
    );
    assert.equal(message, "Exported 2 rows as Velic Zizi CSV to harlow-data.csv.");
    const lines = readFileSync(join(exports, "harlow-data.csv"), "utf8").split("\r\n");
    assert.equal(lines.length, 3, JSON.stringify(lines));
    assert.match(lines[0], /^Clip #,PLAY #,ODK,/);
    assert.match(lines[1], /Power/);
    assert.match(lines[1], /Watch the edge/);
    assert.match(lines[2], /Bear/);
    // A clip hidden from review is not a row of the CSV.
    assert.ok(!lines.some((line) => line.includes("Counter")), JSON.stringify(lines));
  });

  test("a cancelled export says so and leaves no file and no working folder behind", async () => {
    const destination = makeTempFolder("velic-e2e-export-cancel-");
    try {
      const entry = await app.driver.wait(
        until.elementLocated(By.xpath(`//nav[@aria-label="Library film folders"]//button[.//*[normalize-space()="2 Marsh"]]`)),
        20_000,
      );
      await pressWhenEnabled(app, entry, "the game's entry stayed disabled");
      await openDialog("3 clips");
      await chooseFormat("Single Video (MP4)");
      await chooseDestination(join(destination, "Marsh.mp4"));
      await dialogState(app, "dialog.exportEnabled", "Export stayed disabled");
      await app.driver.executeScript(recordProgressLines);
      await clickButton(app.driver, "Export", inDialog);
      const rendering = await dialogState(
        app,
        `dialog.progress === "Rendering clips · 0 / 3" || dialog.error !== null`,
        "rendering never started",
        120_000,
      );
      assert.equal(rendering.error, null);
      await clickButton(app.driver, "Cancel Export", inDialog);

      const ended = await dialogState(app, "!dialog.cancelShown && dialog.error !== null", "the cancel never ended the export", 60_000);
      assert.match(ended.error, cancelledSentence);
      assert.equal(ended.saved, null);
      assert.equal(ended.progress, null);
      assert.equal(ended.exportLabel, "Export");
      // The cancel landed while the clips were rendering: the join never started.
      const lines = await app.driver.executeScript("return window.__exportProgressLines");
      assert.ok(!lines.some((line) => line.startsWith("Combining")), JSON.stringify(lines));

      // No output, no working or publication folder beside it, nothing of ours in the temp area.
      assert.deepEqual(readdirSync(destination), []);
      assert.equal(programEnvironment(app).TMPDIR, tempArea);
      assert.deepEqual(readdirSync(tempArea).filter((name) => name.includes("velic")), []);
      await closeDialog();
    } finally {
      removeFolder(destination);
    }
  });
});
