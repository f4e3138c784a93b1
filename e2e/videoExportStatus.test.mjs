import assert from "node:assert/strict";
import { existsSync, mkdirSync, readdirSync, statSync, symlinkSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { makeTempFolder, removeFolder } from "./harness.mjs";
import { ffmpegCopyFolder, programFolderWithout, startAppWithEnvironment } from "./pageHelpers.mjs";

const ready = "FFmpeg is ready for rendered video export.";
const notConfigured = "Configure FFmpeg in Settings → Export to render video.";

/** The first "ffmpeg" file of the absolute entries of a PATH value, as the program searches it. */
function firstFfmpegOnPath(searchPath) {
  for (const entry of searchPath.split(":")) {
    if (!entry.startsWith("/")) continue;
    try {
      if (statSync(join(entry, "ffmpeg")).isFile()) return join(entry, "ffmpeg");
    } catch {
      // not in this folder
    }
  }
  return null;
}

/** Starts the program with the given PATH and no MORVANE_FFMPEG, asks the status once, and quits. */
async function statusOnce({ path = process.env.PATH, home } = {}) {
  const app = await startAppWithEnvironment({ PATH: path, MORVANE_FFMPEG: undefined }, { home });
  try {
    const reply = await app.call("get_video_export_status");
    assert.equal(reply.ok, true, reply.error);
    return reply.value;
  } finally {
    await app.quit();
  }
}

describe("video export status through the real bridge", () => {
  let files;
  const homes = [];
  const newHome = () => {
    const home = makeTempFolder();
    homes.push(home);
    return home;
  };

  before(() => {
    files = makeTempFolder("velic-e2e-ffmpeg-");
  });

  after(() => {
    removeFolder(files);
    for (const home of homes) removeFolder(home);
  });

  test("available with Debian's FFmpeg on the search path", async () => {
    const expected = firstFfmpegOnPath(process.env.PATH ?? "");
    assert.ok(expected, "no ffmpeg on this machine's PATH");
    assert.deepEqual(await statusOnce({ home: newHome() }), { status: "available", message: ready, ffmpegPath: expected });
  });

  test("not configured when no FFmpeg is on the search path", async () => {
    const programs = programFolderWithout(join(files, "bin-without-ffmpeg"), ["ffmpeg", "ffprobe"]);
    assert.equal(firstFfmpegOnPath(programs), null);
    assert.deepEqual(await statusOnce({ path: programs, home: newHome() }), {
      status: "not_configured",
      message: notConfigured,
      ffmpegPath: null,
    });
  });

  test("the workspace setting's FFmpeg wins over the search path", async () => {
    const chosen = join(ffmpegCopyFolder(join(files, "chosen ffmpeg")), "ffmpeg");
    const onPath = firstFfmpegOnPath(process.env.PATH ?? "");
    assert.ok(onPath && onPath !== chosen);
    const home = newHome();
    // The application-data folder of that home, as the program will find it.
    const settingsFolder = join(home, "data", "com.morvane.app", "workspace-settings");
    mkdirSync(settingsFolder, { recursive: true });
    writeFileSync(
      join(settingsFolder, "settings.json"),
      JSON.stringify({ version: 1, export: { customFfmpegPath: `  ${chosen}\t` } }, null, 2),
    );
    assert.deepEqual(await statusOnce({ home }), { status: "available", message: ready, ffmpegPath: chosen });
  });

  test("a check cut short by closing the program leaves no folder in the temporary folder after the next start", async () => {
    const real = firstFfmpegOnPath(process.env.PATH ?? "");
    assert.ok(real, "no ffmpeg on this machine's PATH");
    // Without blanks: xvfb-run keeps its own files in the temporary folder too and stalls on one.
    const temp = join(files, "temporary-folder");
    const slow = join(files, "slow ffmpeg");
    mkdirSync(temp);
    mkdirSync(slow);
    writeFileSync(join(slow, "ffmpeg"), `#!/bin/sh\nsleep 3\nexec ${real} "$@"\n`, { mode: 0o755 });
    symlinkSync(join(dirname(real), "ffprobe"), join(slow, "ffprobe"));
    const checks = () => readdirSync(temp).filter((name) => name.startsWith("velic-ffmpeg-check-"));
    const home = newHome();

    // The start-up check waits for the slow FFmpeg while the window closes.
    const first = await startAppWithEnvironment({ TMPDIR: temp, MORVANE_FFMPEG: join(slow, "ffmpeg") }, { home });
    await first.driver.wait(() => checks().length > 0, 10_000, "the start-up check never began");
    await first.quit();
    const abandoned = checks();
    assert.equal(abandoned.length, 1, JSON.stringify(abandoned));
    // The folder is kept while its process lives, and a process not yet reaped still counts: on a
    // busy machine the closed program can linger a moment as one.
    const pid = Number(/^velic-ffmpeg-check-(\d+)-/.exec(abandoned[0])[1]);
    const deadline = Date.now() + 30_000;
    while (existsSync(`/proc/${pid}`) && Date.now() < deadline) await new Promise((wait) => setTimeout(wait, 100));

    const next = await startAppWithEnvironment({ TMPDIR: temp, MORVANE_FFMPEG: undefined }, { home });
    try {
      assert.ok(!checks().includes(abandoned[0]), JSON.stringify(checks()));
    } finally {
      await next.quit();
    }
  });
});
