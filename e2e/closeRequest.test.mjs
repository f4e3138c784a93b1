// Closing the window waits for the page to store what it holds: the program asks the page,
// and closes when it answers or after five seconds. Which of the two ended the wait is read from
// the program's log (it says when the wait ran out), not from a clock, so a loaded machine does
// not change the outcome.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { removeFolder, startApp } from "./harness.mjs";

/** The program's process id, found among the driver's process group. */
function programPid(app) {
  const result = spawnSync("pgrep", ["-g", String(app.driverGroup), "-x", "velic-zizi"], { encoding: "utf8" });
  const pid = Number(result.stdout.trim().split("\n")[0]);
  assert.ok(pid > 0, "the program's process was not found");
  return pid;
}

/** The program's line when the page never answered its close request. */
const closeTimedOut = /did not answer the close request within 5 seconds/;

async function waitForExit(pid, limitMs) {
  const start = Date.now();
  while (existsSync(`/proc/${pid}`) && Date.now() - start < limitMs) {
    await new Promise((wait) => setTimeout(wait, 50));
  }
  // A zombie has ended; its /proc entry stays until the driver reaps it.
  const status = existsSync(`/proc/${pid}/stat`) ? readFileSync(`/proc/${pid}/stat`, "utf8") : "";
  return !existsSync(`/proc/${pid}`) || / Z /.test(status);
}

/**
 * Wraps the page's bridge: a close request first runs `before` (in the page, as a close
 * handler would), then reaches the page's own bridge, which blurs and answers.
 */
async function holdCloseRequest(app, before) {
  await app.driver.executeScript(`
    const page = window.__velicBridge;
    const before = ${before};
    window.__closeLog = [];
    window.__velicBridge = {
      receive(text) {
        const message = JSON.parse(text);
        if (message.kind !== "closeRequest") return page.receive(text);
        window.__closeLog.push("request");
        before().then(() => page.receive(text));
      },
    };`);
}

test("closing waits for the page: a write started on the close request lands before the program ends", async () => {
  const app = await startApp();
  const home = app.home;
  try {
    const pid = programPid(app);
    mkdirSync(join(app.appDataDir, "game-data"), { recursive: true });
    await holdCloseRequest(
      app,
      `() => new Promise((resolve) => setTimeout(resolve, 1000)).then(() => new Promise((resolve) => {
        window.__velicTestWriteDone = resolve;
        window.webkit.messageHandlers.velic.postMessage(JSON.stringify({
          id: 2000000000, cmd: "plugin:fs|write_text_file",
          args: { path: "game-data/closing-note.txt", contents: "typed just before closing", baseDir: "appData" },
        }));
        setTimeout(resolve, 300);
      }))`,
    );
    // The driver's window close arrives as the view's "close"; its quit would end the program itself.
    await app.driver.close().catch(() => {});
    assert.ok(await waitForExit(pid, 20_000), "the program did not end");
    assert.doesNotMatch(app.driverLog(), closeTimedOut, "the close waited out its five seconds instead of the page's answer");
    assert.equal(readFileSync(join(app.appDataDir, "game-data", "closing-note.txt"), "utf8"), "typed just before closing");
  } finally {
    app.stopDriver();
    removeFolder(home);
  }
});

test("closing waits at most five seconds for a page that never answers", async () => {
  const app = await startApp();
  const home = app.home;
  try {
    const pid = programPid(app);
    await holdCloseRequest(app, "() => new Promise(() => {})");
    // The driver's window close arrives as the view's "close"; its quit would end the program itself.
    await app.driver.close().catch(() => {});
    assert.ok(await waitForExit(pid, 20_000), "the program did not end");
    assert.match(app.driverLog(), closeTimedOut);
  } finally {
    app.stopDriver();
    removeFolder(home);
  }
});

test("a page that answers at once closes at once", async () => {
  const app = await startApp();
  const home = app.home;
  try {
    const pid = programPid(app);
    // The driver's window close arrives as the view's "close"; its quit would end the program itself.
    await app.driver.close().catch(() => {});
    assert.ok(await waitForExit(pid, 20_000), "the program did not end");
    assert.doesNotMatch(app.driverLog(), closeTimedOut);
  } finally {
    app.stopDriver();
    removeFolder(home);
  }
});
