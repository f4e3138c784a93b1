// Fixtures of the update service's end-to-end test and benchmark: a test CA and a loopback
// certificate made by openssl, minisign keys and signature files made with node:crypto, and the
// loopback HTTPS file server of tests/support.
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { createHash, generateKeyPairSync, randomBytes, sign } from "node:crypto";
import { writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const supportDir = join(dirname(fileURLToPath(import.meta.url)), "..", "tests", "support");

function run(program, args) {
  const result = spawnSync(program, args, { encoding: "utf8" });
  assert.equal(result.status, 0, `${program} ${args.join(" ")}: ${result.stderr}`);
}

/** A test CA and a certificate for 127.0.0.1 signed by it; returns their files. */
export function makeCertificates(folder) {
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
export function makeMinisignKey() {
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
export function startServer(certificates, folder) {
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

