// The native update service in the real program: a default build answers "not configured"
// without going to the network; with a loopback HTTPS server (a test CA made by openssl) the
// page's calls check, download with progress and install, the installer runs with our fixed
// arguments and the program ends through its normal exit with code 0.
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { createHash, generateKeyPairSync, randomBytes, sign } from "node:crypto";
import { chmodSync, existsSync, mkdirSync, readFileSync, realpathSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { binary, makeTempFolder, removeFolder, startApp } from "./harness.mjs";

const supportDir = join(dirname(fileURLToPath(import.meta.url)), "..", "tests", "support");

function run(program, args) {
  const result = spawnSync(program, args, { encoding: "utf8" });
  assert.equal(result.status, 0, `${program} ${args.join(" ")}: ${result.stderr}`);
}

/** A test CA and a certificate for 127.0.0.1 signed by it; returns their files. */
function makeCertificates(folder) {
  const ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"];
  run("openssl", ["req", "-x509", ...ec, "-keyout", join(folder, "ca.key"), "-out", join(folder, "ca.pem"), "-days", "2",
    "-subj", "/CN=Velic e2e CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"]);
  run("openssl", ["req", ...ec, "-keyout", join(folder, "server.key"), "-out", join(folder, "server.csr"), "-subj", "/CN=127.0.0.1"]);
  writeFileSync(join(folder, "server.ext"), "subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n");
  run("openssl", ["x509", "-req", "-in", join(folder, "server.csr"), "-CA", join(folder, "ca.pem"), "-CAkey",
    join(folder, "ca.key"), "-CAcreateserial", "-out", join(folder, "server.pem"), "-days", "2", "-extfile", join(folder, "server.ext")]);
  return { ca: join(folder, "ca.pem"), certificate: join(folder, "server.pem"), key: join(folder, "server.key") };
}

/** A minisign key pair made with node:crypto: the build's key text and a signer of files. */
function makeMinisignKey() {
  const { publicKey, privateKey } = generateKeyPairSync("ed25519");
  const raw = Buffer.from(publicKey.export({ format: "jwk" }).x, "base64url");
  const keyId = randomBytes(8);
  const keyIdText = Buffer.from(keyId).reverse().toString("hex").toUpperCase();
  const keyFile = `untrusted comment: minisign public key ${keyIdText}\n${Buffer.concat([Buffer.from("Ed"), keyId, raw]).toString("base64")}\n`;
  const signFile = (bytes) => {
    const hash = createHash("blake2b512").update(bytes).digest();
    const signature = sign(null, hash, privateKey);
    const trusted = "timestamp:1765000000\tfile:velic-zizi-update.run\thashed";
    const global = sign(null, Buffer.concat([signature, Buffer.from(trusted)]), privateKey);
    const file = `untrusted comment: signature from minisign secret key\n${Buffer.concat([Buffer.from("ED"), keyId, signature]).toString("base64")}\ntrusted comment: ${trusted}\n${global.toString("base64")}\n`;
    return Buffer.from(file).toString("base64");
  };
  return { pubkey: Buffer.from(keyFile).toString("base64"), signFile };
}

/** Starts tests/support/https_test_server.mjs; resolves with {port, stop}. */
function startServer(certificates, folder) {
  const server = spawn(process.execPath, [join(supportDir, "https_test_server.mjs"), certificates.certificate, certificates.key, folder], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  return new Promise((resolve, reject) => {
    let text = "";
    server.stdout.on("data", (chunk) => {
      text += chunk;
      const match = /PORT (\d+)/.exec(text);
      if (match) resolve({ port: Number(match[1]), stop: () => server.kill("SIGKILL") });
    });
    server.on("exit", () => reject(new Error("the test server ended")));
  });
}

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
