// Starts the real program under Xvfb through WebKitWebDriver and drives it.
// Each started app gets its own data folders (XDG_*), so local storage never leaks
// from one test into the next unless a test passes the same folders again.
import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, mkdirSync, readFileSync, writeFileSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { Builder } from "selenium-webdriver";

const here = dirname(fileURLToPath(import.meta.url));
export const binary = resolve(process.env.VELIC_BINARY ?? join(here, "..", "build", "velic-zizi"));
export const browserName = "velic-zizi";

/** A fresh folder for one test's files (data folders, fixtures). */
export function makeTempFolder(prefix = "velic-e2e-") {
  return mkdtempSync(join(tmpdir(), prefix));
}

// Every driver's process group (Xvfb, driver, program) ends with the test process at the latest.
const runningDrivers = new Set();
function signalGroup(pid, signal) {
  try {
    process.kill(-pid, signal);
  } catch {
    // already gone
  }
}
process.on("exit", () => {
  for (const pid of runningDrivers) signalGroup(pid, "SIGKILL");
});

const hasSessionBusLauncher = spawnSync("sh", ["-c", "command -v dbus-run-session"]).status === 0;

function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolvePort(port));
    });
  });
}

async function waitForDriver(port, deadline) {
  while (Date.now() < deadline) {
    try {
      const response = await fetch(`http://127.0.0.1:${port}/status`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((wait) => setTimeout(wait, 100));
  }
  throw new Error("WebKitWebDriver did not start");
}

/**
 * Starts the program. Options:
 *  - home: a folder from an earlier start to reuse its data (local storage), else a new one
 *  - dialogAnswers: answers for the program's open/save dialogs, in order (path, [paths] or null)
 *  - program: another program to start in its place ({binary, browserName, args}), such as the
 *    benchmarks' reference view
 *  - newUser: leave the guided tour to open by itself on a first start; otherwise the page is
 *    told at once that this computer has closed the tour before, and an open tour is closed
 */
export async function startApp({ home, dialogAnswers = [], program, newUser = false } = {}) {
  const root = home ?? makeTempFolder();
  for (const folder of ["data", "config", "cache", "runtime"]) mkdirSync(join(root, folder), { recursive: true });
  const answersFile = join(root, "dialog-answers.json");
  writeFileSync(answersFile, JSON.stringify(dialogAnswers));
  const port = await freePort();
  const env = {
    ...process.env,
    VELIC_AUTOMATION: "1",
    VELIC_DIALOG_ANSWERS: answersFile,
    XDG_DATA_HOME: join(root, "data"),
    XDG_CONFIG_HOME: join(root, "config"),
    XDG_CACHE_HOME: join(root, "cache"),
    XDG_RUNTIME_DIR: join(root, "runtime"),
    NO_AT_BRIDGE: "1",
    GTK_A11Y: "none",
  };
  // A session bus of its own, as a desktop session has: without one, GLib starts one on
  // demand for every program, which costs a second at start-up.
  const command = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "WebKitWebDriver", `--port=${port}`];
  if (hasSessionBusLauncher) command.unshift("dbus-run-session", "--");
  const driverProcess = spawn(command[0], command.slice(1), { env, detached: true, stdio: ["ignore", "ignore", "pipe"] });
  let driverLog = "";
  driverProcess.stderr.on("data", (chunk) => {
    driverLog += chunk.toString();
    if (driverLog.length > 100_000) driverLog = driverLog.slice(-50_000);
  });
  runningDrivers.add(driverProcess.pid);
  const stopDriver = () => {
    runningDrivers.delete(driverProcess.pid);
    signalGroup(driverProcess.pid, "SIGTERM");
    setTimeout(() => signalGroup(driverProcess.pid, "SIGKILL"), 2000).unref();
  };
  try {
    await waitForDriver(port, Date.now() + 30_000);
    const driver = await new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({
        browserName: program?.browserName ?? browserName,
        "webkitgtk:browserOptions": { binary: program?.binary ?? binary, args: program?.args ?? [] },
      })
      .build();
    await driver.manage().setTimeouts({ script: 30_000 });
    reportSlowCommands(driver, driverProcess.pid, () => driverLog);
    const app = new App(driver, root, answersFile, stopDriver, () => driverLog);
    app.driverGroup = driverProcess.pid;
    app.driverPort = port;
    await app.waitForPage();
    if (!program && !newUser) await driver.executeScript(handleTutorial);
    return app;
  } catch (error) {
    stopDriver();
    throw new Error(`${error?.message ?? error}\n--- driver log ---\n${driverLog}`);
  }
}

// A driver command that never answers would hold its test until the runner's limit with nothing
// to go on: after two minutes, what the driver's session (Xvfb, driver, program, web processes)
// is doing goes to the test's error output, and the command keeps waiting.
const slowCommandMs = 120_000;
function reportSlowCommands(driver, session, driverLog) {
  const execute = driver.execute.bind(driver);
  driver.execute = async (command) => {
    const timer = setTimeout(() => {
      const processes = spawnSync("ps", ["-o", "pid,stat,wchan:24,etime,comm", "-s", String(session)], { encoding: "utf8" });
      process.stderr.write(
        `WebDriver command ${command.getName()} has not answered in ${slowCommandMs / 1000} s.\n` +
          `processes of the driver's session:\n${processes.stdout}--- driver log (end) ---\n${driverLog().slice(-4000)}\n`,
      );
    }, slowCommandMs);
    timer.unref();
    try {
      return await execute(command);
    } finally {
      clearTimeout(timer);
    }
  };
}

// Run as one script, so the tour cannot open between the two steps: stores the tour's first-run
// flag and closes a tour that opened before.
const handleTutorial = `
try { localStorage.setItem("velicZizi.tutorial.firstRunHandled", "true"); } catch {}
document.querySelector('button[aria-label="Close tutorial"]')?.click();`;

// Installed once per page: routes the test's own call ids and channel ids (from 1e9 up)
// to the test, and everything else to the page's bridge. Messages arrive as JSON text.
const installTestBridge = `
if (!window.__velicTest) {
  const page = window.__velicBridge;
  const replies = new Map();
  const channels = new Map();
  let next = 1000000000;
  window.__velicTest = { replies, channels, nextId: () => next++ };
  window.__velicBridge = {
    receive(text) {
      const message = JSON.parse(text);
      if (message.kind === "reply" && replies.has(message.id)) {
        const settle = replies.get(message.id);
        replies.delete(message.id);
        settle(message);
        return;
      }
      if (message.kind !== "reply" && channels.has(message.channel)) {
        channels.get(message.channel)(message);
        return;
      }
      if (page) page.receive(text);
    },
  };
}`;

export class App {
  constructor(driver, home, answersFile, stopDriver, driverLog) {
    this.driver = driver;
    this.home = home;
    this.answersFile = answersFile;
    this.stopDriver = stopDriver;
    this.driverLog = driverLog;
  }

  get appDataDir() {
    return join(this.home, "data", "com.morvane.app");
  }

  /**
   * Replaces the answer list. The program gives its n-th dialog (counting from its start) the
   * n-th entry, so a new list keeps the entries already used in front.
   */
  setDialogAnswers(answers) {
    writeFileSync(this.answersFile, JSON.stringify(answers));
  }

  async waitForPage() {
    await this.driver.wait(async () => {
      const state = await this.driver.executeScript("return document.readyState");
      return state === "complete";
    }, 30_000);
  }

  /**
   * Calls a command through the page's message handler. `channels` names argument keys that
   * get a fresh channel. Resolves with {ok, value, error, events}, where events lists every
   * channel message, channel end and the reply in the order they reached the page.
   */
  async call(cmd, args = {}, { channels = [] } = {}) {
    return this.driver.executeAsyncScript(
      `${installTestBridge}
      const [cmd, args, channelKeys, done] = arguments;
      const test = window.__velicTest;
      const id = test.nextId();
      const events = [];
      const channelIds = [];
      for (const key of channelKeys) {
        const channel = test.nextId();
        channelIds.push(channel);
        test.channels.set(channel, (message) => events.push(message));
        args[key] = { __velicChannel: channel };
      }
      test.replies.set(id, (message) => {
        events.push(message);
        for (const channel of channelIds) test.channels.delete(channel);
        done({ ok: message.ok, value: message.value ?? null, error: message.error ?? null, events });
      });
      window.webkit.messageHandlers.velic.postMessage(JSON.stringify({ id, cmd, args }));`,
      cmd,
      args,
      channels,
    );
  }

  /** Waits two animation frames, so a screenshot shows the last change. */
  async settleFrames() {
    await this.driver.executeAsyncScript(
      "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));",
    );
  }

  async assetOrigin() {
    return this.driver.executeScript("return window.__VELIC_SHELL__ && window.__VELIC_SHELL__.assetOrigin");
  }

  async quit() {
    // A second quit does nothing: the driver's process group may be gone and its id taken again.
    if (this.quitting) return this.quitting;
    this.quitting = this.endProgram();
    return this.quitting;
  }

  async endProgram() {
    // The driver's window close reaches the program as the view's "close": the program asks the
    // page to store what it holds, then ends by itself. The driver's quit would end it within a
    // moment, before that, so close first and wait for the program to end (at most 6 s).
    try {
      const found = spawnSync("pgrep", ["-g", String(this.driverGroup), "-x", "velic-zizi"], { encoding: "utf8" });
      const pid = Number(found.stdout.trim().split("\n")[0]);
      await this.driver.close().catch(() => {});
      const deadline = Date.now() + 6000;
      const ended = () => !existsSync(`/proc/${pid}`) || / Z /.test(readFileSync(`/proc/${pid}/stat`, "utf8"));
      while (pid > 0 && Date.now() < deadline && !ended()) await new Promise((wait) => setTimeout(wait, 50));
    } catch {
      // the program may already be gone
    }
    try {
      await this.driver.quit();
    } catch {
      // the program may already be gone
    }
    this.stopDriver();
  }
}

/** Makes a small MP4 with FFmpeg's test sources; returns its path. */
export function makeClip(folder, name = "clip.mp4", seconds = 4) {
  const path = join(folder, name);
  const result = spawnSync(
    "ffmpeg",
    [
      "-hide_banner", "-loglevel", "error", "-y",
      "-f", "lavfi", "-i", `testsrc2=size=320x240:rate=30:duration=${seconds}`,
      "-f", "lavfi", "-t", String(seconds), "-i", "sine=frequency=440:sample_rate=48000",
      "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path,
    ],
    { encoding: "utf8" },
  );
  if (result.status !== 0) throw new Error(`ffmpeg failed: ${result.stderr}`);
  return path;
}

export function removeFolder(folder) {
  rmSync(folder, { recursive: true, force: true });
}
