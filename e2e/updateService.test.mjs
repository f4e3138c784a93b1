// The native update service in the real program: a default build answers "not configured"
// without going to the network; with a loopback HTTPS server (a test CA made by openssl) the
// page's calls check, download with progress and install, the installer runs with our fixed
// arguments and the program ends through its normal exit with code 0.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, readdirSync, readFileSync, realpathSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { binary, makeTempFolder, removeFolder, startApp } from "./harness.mjs";
import { makeCertificates, makeMinisignKey, startServer } from "./updateFixtures.mjs";

async function waitFor(check, limitMs) {
  const start = Date.now();
  while (!check() && Date.now() - start < limitMs) await new Promise((wait) => setTimeout(wait, 50));
  return check();
}

function programPid(app) {
  const result = spawnSync("pgrep", ["-g", String(app.driverGroup), "-x", "velic-zizi"], { encoding: "utf8" });
  return Number(result.stdout.trim().split("\n")[0]);
}

test("a build without updater settings answers not configured and gives the page an empty key", async () => {
  const app = await startApp();
  try {
    assert.equal(await app.driver.executeScript("return window.__VELIC_SHELL__.updaterPubkey"), "");
    const checked = await app.call("plugin:updater|check", { timeout: 20000 });
    assert.equal(checked.ok, false);
    assert.equal(checked.error, "updates are not configured for this build");
  } finally {
    await app.quit();
    removeFolder(app.home);
  }
});

test("check, download with progress and install: the installer runs and the program exits 0", async () => {
  const folder = makeTempFolder("velic-e2e-update-");
  const files = join(folder, "files");
  mkdirSync(files);
  const certificates = makeCertificates(folder);
  const server = await startServer(certificates, files);
  const key = makeMinisignKey();
  const record = join(folder, "installer-record");
  const installer = Buffer.from(
    `#!/bin/sh\nfor argument in "$@"; do printf '%s\\n' "$argument"; done > '${record}.tmp'\nmv '${record}.tmp' '${record}'\n` +
      "#".repeat(2_000_000) + "\n",
  );
  writeFileSync(join(files, "installer.run"), installer);
  writeFileSync(join(files, "latest.json"), JSON.stringify({
    version: "9.0.0",
    notes: "<script>never shown</script>",
    pub_date: "2026-12-01T10:00:00Z",
    platforms: { "linux-x86_64": { url: `https://127.0.0.1:${server.port}/files/installer.run`, signature: key.signFile(installer) } },
  }));
  // The program, wrapped to record its exit code.
  const exitFile = join(folder, "exit-code");
  const wrapper = join(folder, "velic-zizi-wrapper");
  writeFileSync(wrapper, `#!/bin/sh\n'${binary}' "$@"\necho $? > '${exitFile}'\n`);
  chmodSync(wrapper, 0o755);

  const saved = { ...process.env };
  Object.assign(process.env, {
    VELIC_TEST_UPDATER_ENDPOINT: `https://127.0.0.1:${server.port}/files/latest.json`,
    VELIC_TEST_UPDATER_PUBKEY: key.pubkey,
    VELIC_TEST_UPDATER_CA_FILE: certificates.ca,
  });
  let app;
  try {
    app = await startApp({ program: { binary: wrapper, browserName: "velic-zizi", args: [] } });
  } finally {
    for (const name of ["VELIC_TEST_UPDATER_ENDPOINT", "VELIC_TEST_UPDATER_PUBKEY", "VELIC_TEST_UPDATER_CA_FILE"]) {
      if (saved[name] === undefined) delete process.env[name];
      else process.env[name] = saved[name];
    }
  }
  try {
    const pid = programPid(app);
    assert.ok(pid > 0, "the program's process was not found");
    assert.equal(await app.driver.executeScript("return window.__VELIC_SHELL__.updaterPubkey"), key.pubkey);

    const checked = await app.call("plugin:updater|check", { timeout: 20000 });
    assert.equal(checked.ok, true, checked.error);
    assert.equal(checked.value.version, "9.0.0");
    assert.equal(checked.value.currentVersion, "1.0.1-beta.7");
    assert.equal(checked.value.body, "<script>never shown</script>");
    assert.equal(typeof checked.value.rid, "number");

    const downloaded = await app.call("plugin:updater|download", { rid: checked.value.rid, timeout: 600000 }, { channels: ["onEvent"] });
    assert.equal(downloaded.ok, true, downloaded.error);
    const messages = downloaded.events.filter((event) => event.kind === "channel").map((event) => event.message);
    assert.deepEqual(messages[0], { event: "Started", data: { contentLength: installer.length } });
    assert.deepEqual(messages.at(-1), { event: "Finished" });
    const received = messages.filter((message) => message.event === "Progress").reduce((sum, message) => sum + message.data.chunkLength, 0);
    assert.equal(received, installer.length);
    assert.equal(downloaded.events.at(-1).kind, "reply", "every event reaches the page before the reply");

    // The reply may be lost as the window closes; the program's end tells.
    await app.call("plugin:updater|install", {
      updateRid: checked.value.rid, bytesRid: downloaded.value, restartAfterInstall: true,
    }).catch(() => null);
    assert.ok(await waitFor(() => existsSync(exitFile), 15_000), "the program did not end");
    assert.equal(readFileSync(exitFile, "utf8").trim(), "0");
    assert.ok(await waitFor(() => existsSync(record), 10_000), "the installer did not run");
    assert.deepEqual(readFileSync(record, "utf8").trim().split("\n"), [
      "--passive", "--restart", "--wait-pid", String(pid), "--app", realpathSync(binary),
    ]);
  } finally {
    app.stopDriver();
    server.stop();
    removeFolder(app.home);
    removeFolder(folder);
  }
});

test("closing the window ends a running download and leaves no partial file", async () => {
  const folder = makeTempFolder("velic-e2e-update-close-");
  const files = join(folder, "files");
  mkdirSync(files);
  const certificates = makeCertificates(folder);
  const server = await startServer(certificates, files);
  const key = makeMinisignKey();
  // The package stalls after its first byte: the download still runs when the window closes.
  writeFileSync(join(files, "latest.json"), JSON.stringify({
    version: "9.0.0",
    notes: "",
    pub_date: "2026-12-01T10:00:00Z",
    platforms: { "linux-x86_64": { url: `https://127.0.0.1:${server.port}/stall`, signature: key.signFile(Buffer.from("x")) } },
  }));
  const saved = { ...process.env };
  Object.assign(process.env, {
    VELIC_TEST_UPDATER_ENDPOINT: `https://127.0.0.1:${server.port}/files/latest.json`,
    VELIC_TEST_UPDATER_PUBKEY: key.pubkey,
    VELIC_TEST_UPDATER_CA_FILE: certificates.ca,
  });
  let app;
  try {
    app = await startApp();
  } finally {
    for (const name of ["VELIC_TEST_UPDATER_ENDPOINT", "VELIC_TEST_UPDATER_PUBKEY", "VELIC_TEST_UPDATER_CA_FILE"]) {
      if (saved[name] === undefined) delete process.env[name];
      else process.env[name] = saved[name];
    }
  }
  const updates = join(app.home, "cache", "com.morvane.app");
  const partialFiles = () =>
    (existsSync(updates) ? readdirSync(updates) : [])
      .filter((name) => name.startsWith("update-"))
      .filter((name) => existsSync(join(updates, name, "velic-zizi-update")));
  try {
    const checked = await app.call("plugin:updater|check", { timeout: 20000 });
    assert.equal(checked.ok, true, checked.error);
    // Started without waiting for its answer, which never comes while the server stalls.
    await app.driver.executeScript(
      `window.webkit.messageHandlers.velic.postMessage(JSON.stringify({ id: 2100000101, cmd: "plugin:updater|download",
        args: { onEvent: { __velicChannel: 2100000102 }, rid: arguments[0], timeout: 600000 } }));`,
      checked.value.rid,
    );
    assert.ok(await waitFor(() => partialFiles().length === 1, 15_000), "the download wrote nothing to its file");
    await app.quit();
    assert.deepEqual(partialFiles(), [], "the partial download stayed behind");
  } finally {
    app.stopDriver();
    server.stop();
    removeFolder(app.home);
    removeFolder(folder);
  }
});
