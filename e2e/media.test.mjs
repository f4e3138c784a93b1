import assert from "node:assert/strict";
import { request } from "node:http";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { makeClip, makeTempFolder, removeFolder, startApp } from "./harness.mjs";

function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    const req = request(url, { headers }, (response) => {
      const chunks = [];
      response.on("data", (chunk) => chunks.push(chunk));
      response.on("end", () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    });
    req.on("error", reject);
    req.end();
  });
}

const assetUrl = (origin, path) => `${origin}/${encodeURIComponent(path)}`;

describe("local media through the asset endpoint", () => {
  let app;
  let folder;
  let clip;
  let origin;

  before(async () => {
    folder = makeTempFolder("velic-e2e-film-");
    clip = makeClip(folder, "Wide - Clip 001.mp4", 4);
    app = await startApp();
    origin = await app.assetOrigin();
  });

  after(async () => {
    await app?.quit();
    removeFolder(folder);
    if (app) removeFolder(app.home);
  });

  test("an MP4 plays in a <video> and seeks", async () => {
    const result = await app.driver.executeAsyncScript(
      `const [src, done] = arguments;
      const video = document.createElement("video");
      video.muted = true;
      video.addEventListener("error", () => done({ error: String(video.error && video.error.message) }));
      video.addEventListener("loadedmetadata", () => {
        video.play().catch((error) => done({ error: String(error) }));
      }, { once: true });
      const watch = () => {
        if (video.currentTime > 0.3) {
          const played = video.currentTime;
          video.pause();
          video.addEventListener("seeked", () => done({ duration: video.duration, played, seekedTo: video.currentTime }), { once: true });
          video.currentTime = 3;
        } else {
          setTimeout(watch, 50);
        }
      };
      watch();
      video.src = src;
      document.body.appendChild(video);`,
      assetUrl(origin, clip),
    );
    assert.equal(result.error, undefined, result.error);
    assert.ok(Math.abs(result.duration - 4) < 0.2, `duration ${result.duration}`);
    assert.ok(result.played > 0.3);
    assert.ok(Math.abs(result.seekedTo - 3) < 0.1, `seeked to ${result.seekedTo}`);
  });

  test("byte ranges are answered 206 in full, or 416 past the end", async () => {
    const big = join(folder, "big file.bin");
    const content = Buffer.alloc(3_000_000);
    for (let index = 0; index < content.length; index += 1) content[index] = index % 251;
    writeFileSync(big, content);

    const first = await get(assetUrl(origin, big), { Range: "bytes=0-4999999" });
    assert.equal(first.status, 206);
    assert.equal(first.headers["content-range"], "bytes 0-2999999/3000000");
    assert.equal(first.body.length, 3_000_000);
    assert.ok(first.body.equals(content));

    const open = await get(assetUrl(origin, big), { Range: "bytes=100-" });
    assert.equal(open.headers["content-range"], "bytes 100-2999999/3000000");
    assert.equal(open.headers["content-length"], "2999900");
    assert.ok(open.body.equals(content.subarray(100)));

    const middle = await get(assetUrl(origin, big), { Range: "bytes=2500000-" });
    assert.equal(middle.status, 206);
    assert.equal(middle.headers["content-range"], "bytes 2500000-2999999/3000000");
    assert.ok(middle.body.equals(content.subarray(2_500_000)));

    const past = await get(assetUrl(origin, big), { Range: "bytes=3000000-" });
    assert.equal(past.status, 416);
    assert.equal(past.headers["content-range"], "bytes */3000000");

    const whole = await get(assetUrl(origin, big));
    assert.equal(whole.status, 200);
    assert.ok(whole.body.equals(content));

    const video = await get(assetUrl(origin, clip), { Range: "bytes=0-99" });
    assert.equal(video.headers["content-type"], "video/mp4");
  });

  test("a request without the token or for a foreign host is not found", async () => {
    const port = new URL(origin).port;
    const withoutToken = await get(`http://127.0.0.1:${port}/${encodeURIComponent(clip)}`);
    assert.equal(withoutToken.status, 404);
    const wrongToken = await get(`http://127.0.0.1:${port}/0123456789abcdef0123456789abcdef/${encodeURIComponent(clip)}`);
    assert.equal(wrongToken.status, 404);
    const foreignHost = await get(assetUrl(origin, clip), { Host: "example.test" });
    assert.equal(foreignHost.status, 404);
    const missing = await get(assetUrl(origin, join(folder, "missing.mp4")));
    assert.equal(missing.status, 404);
  });
});
