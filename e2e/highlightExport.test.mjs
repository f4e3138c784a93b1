import assert from "node:assert/strict";
import { existsSync, mkdirSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { makeClip, makeTempFolder, removeFolder, startApp } from "./harness.mjs";

// A highlight export through the real bridge: progress on its channel before the reply, the
// result's members in their own order, and a finished file that is never replaced.
let app;
let folder;

before(async () => {
  folder = makeTempFolder("velic-e2e-highlight-");
  mkdirSync(join(folder, "Game"));
  mkdirSync(join(folder, "Exports"));
  makeClip(join(folder, "Game"), "Wide - Clip 001.mp4", 2);
  makeClip(join(folder, "Game"), "Wide - Clip 002.mp4", 2);
  app = await startApp();
  await app.waitForPage();
});

after(async () => {
  await app?.quit();
  if (folder) removeFolder(folder);
});

function request(outputPath, jobId) {
  const game = join(folder, "Game");
  return {
    quality: "standard",
    playlistId: "playlist-1",
    name: "Red zone",
    entries: [1, 2].map((n, index) => ({
      index,
      gamePath: game,
      clipId: `clip-${n}`,
      sourcePath: join(game, `Wide - Clip 00${n}.mp4`),
      angle: "Wide",
      startSeconds: 0,
      endSeconds: 1.5,
    })),
    outputPath,
    jobId,
  };
}

async function recordReplyMemberOrder() {
  await app.call("get_video_export_status");
  await app.driver.executeScript(`
    const inner = window.__velicBridge;
    window.__velicBridge = {
      receive(text) {
        const message = JSON.parse(text);
        if (message.kind === "reply" && message.value && typeof message.value === "object") {
          window.__velicLastReplyKeys = Object.keys(message.value);
        }
        inner.receive(text);
      },
    };`);
}

test("an export reports its progress before its result and publishes one MP4", async () => {
  const output = join(folder, "Exports", "Red zone.mp4");
  await recordReplyMemberOrder();
  const reply = await app.call("export_highlight_video", { args: request(output, "job-1") }, { channels: ["onProgress"] });
  assert.equal(reply.ok, true, reply.error);
  // The order of the members as the page received them (WebDriver's own answer may reorder).
  const memberOrder = await app.driver.executeScript("return window.__velicLastReplyKeys || null");
  assert.deepEqual(memberOrder, ["outputPath", "clipCount", "durationSeconds"]);
  assert.equal(reply.value.outputPath, output);
  assert.equal(reply.value.clipCount, 2);
  assert.ok(reply.value.durationSeconds > 2.5 && reply.value.durationSeconds < 3.5, String(reply.value.durationSeconds));

  const kinds = reply.events.map((event) => event.kind);
  assert.equal(kinds.at(-1), "reply");
  assert.equal(kinds.at(-2), "channelEnd");
  const progress = reply.events.filter((event) => event.kind === "channel");
  assert.equal(progress.length, 3 * 2 + 2);
  assert.deepEqual(progress.map((event) => event.index), [...progress.keys()]);
  assert.ok(statSync(output).size > 0);
  assert.deepEqual(readdirSync(join(folder, "Exports")), ["Red zone.mp4"]);
});

test("an existing file is never replaced", async () => {
  const output = join(folder, "Exports", "Red zone.mp4");
  const before = statSync(output);
  const reply = await app.call("export_highlight_video", { args: request(output, "job-2") }, { channels: ["onProgress"] });
  assert.equal(reply.ok, false);
  assert.ok(reply.error.length > 0);
  const afterwards = statSync(output);
  assert.equal(afterwards.size, before.size);
  assert.equal(afterwards.mtimeMs, before.mtimeMs);
  assert.equal(existsSync(join(folder, "Exports", "Red zone.mp4")), true);
  assert.deepEqual(readdirSync(join(folder, "Exports")), ["Red zone.mp4"]);
});
