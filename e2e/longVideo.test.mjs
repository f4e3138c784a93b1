// A full-length source video through the asset endpoint: many times larger than one streamed
// chunk and written with its index at the end (FFmpeg's default, no +faststart), so the media
// player must read the end of the file through an open-ended range before it can play, and
// every seek asks for a new open-ended range far into the file.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { closeSync, openSync, readSync, statSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { makeTempFolder, removeFolder, startApp } from "./harness.mjs";

const seconds = 90;

/** 90 s of 720p at a high bitrate, a keyframe every 2 s, the index written last. */
function makeLongVideo(folder) {
  const path = join(folder, "Full Game.mp4");
  const result = spawnSync(
    "ffmpeg",
    [
      "-hide_banner", "-loglevel", "error", "-y",
      "-f", "lavfi", "-i", `testsrc2=size=1280x720:rate=30:duration=${seconds}`,
      "-c:v", "libx264", "-preset", "ultrafast", "-g", "60", "-qp", "18", "-pix_fmt", "yuv420p", path,
    ],
    { encoding: "utf8" },
  );
  if (result.status !== 0) throw new Error(`ffmpeg failed: ${result.stderr}`);
  return path;
}

/** The top-level boxes of an MP4 file, in order. */
function topLevelBoxes(path) {
  const size = statSync(path).size;
  const fd = openSync(path, "r");
  const header = Buffer.alloc(16);
  const boxes = [];
  try {
    for (let offset = 0; offset + 8 <= size; ) {
      readSync(fd, header, 0, 16, offset);
      let length = header.readUInt32BE(0);
      if (length === 1) length = Number(header.readBigUInt64BE(8));
      if (length === 0) length = size - offset;
      boxes.push(header.toString("latin1", 4, 8));
      if (length < 8) break;
      offset += length;
    }
  } finally {
    closeSync(fd);
  }
  return boxes;
}

const assetUrl = (origin, path) => `${origin}/${encodeURIComponent(path)}`;

describe("a long video with its index at the end", () => {
  let app;
  let folder;
  let video;

  before(async () => {
    folder = makeTempFolder("velic-e2e-long-");
    video = makeLongVideo(folder);
    app = await startApp();
  });

  after(async () => {
    await app?.quit();
    if (folder) removeFolder(folder);
    if (app) removeFolder(app.home);
  });

  test("loads from the asset endpoint and reaches twenty random seek targets, presenting their frames", async (t) => {
    const fileSize = statSync(video).size;
    assert.ok(fileSize > 40 * 1_024_000, `the fixture needs many chunks (${fileSize} bytes)`);
    const boxes = topLevelBoxes(video);
    assert.ok(boxes.indexOf("moov") > boxes.indexOf("mdat"), `index after the media data: ${boxes.join(" ")}`);

    const origin = await app.assetOrigin();
    const loaded = await app.driver.executeAsyncScript(
      `const [src, done] = arguments;
      const video = document.createElement("video");
      video.muted = true;
      video.preload = "auto";
      video.style.cssText = "position:fixed;left:0;top:0;width:640px;height:360px;z-index:100000";
      const timer = setTimeout(() => done({ error: "no metadata after 20 s (readyState " + video.readyState + ")" }), 20000);
      video.addEventListener("error", () => {
        clearTimeout(timer);
        done({ error: "media error " + (video.error && video.error.code) + ": " + (video.error && video.error.message) });
      });
      video.addEventListener("loadeddata", () => {
        clearTimeout(timer);
        window.__longVideo = video;
        done({ duration: video.duration, frameCallback: typeof video.requestVideoFrameCallback === "function" });
      }, { once: true });
      video.src = src;
      document.body.appendChild(video);`,
      assetUrl(origin, video),
    );
    assert.equal(loaded.error, undefined, loaded.error);
    assert.ok(Math.abs(loaded.duration - seconds) < 0.5, `duration ${loaded.duration}`);
    assert.ok(loaded.frameCallback, "requestVideoFrameCallback is available");

    // Spread over the whole file, in a shuffled order, so seeks go both ways and far.
    const targets = Array.from({ length: 20 }, (_, index) => Number(((index + Math.random()) * ((seconds - 2) / 20) + 0.5).toFixed(3)));
    for (let index = targets.length - 1; index > 0; index -= 1) {
      const other = Math.floor(Math.random() * (index + 1));
      [targets[index], targets[other]] = [targets[other], targets[index]];
    }
    const seek = (target) =>
      app.driver.executeAsyncScript(
        `const [target, done] = arguments;
        const video = window.__longVideo;
        const started = performance.now();
        let seeked = null;
        let frame = null;
        let lastFrameTime = null;
        const finish = () => {
          if (seeked && frame) {
            clearTimeout(timer);
            done({ ...seeked, frameTime: frame.mediaTime, width: frame.width, height: frame.height });
          }
        };
        const state = () => "seeked " + Boolean(seeked) + ", frame " + Boolean(frame) + " (last at " + lastFrameTime + ")" +
          ", seeking " + video.seeking +
          ", currentTime " + video.currentTime + ", readyState " + video.readyState +
          ", error " + (video.error && video.error.code + " " + video.error.message);
        const timer = setTimeout(() => done({ error: "seek to " + target + " unfinished after 15 s: " + state() }), 15000);
        video.addEventListener("error", () => {
          clearTimeout(timer);
          done({ error: "seek to " + target + " failed: " + state() });
        }, { once: true });
        if (video.error) {
          clearTimeout(timer);
          done({ error: "seek to " + target + " after a failure: " + state() });
          return;
        }
        // A frame presented before the seek took effect may still be reported: wait for
        // the frame at the target.
        const onFrame = (now, metadata) => {
          lastFrameTime = metadata.mediaTime;
          if (Math.abs(metadata.mediaTime - target) < 0.1) {
            frame = metadata;
            finish();
          } else {
            video.requestVideoFrameCallback(onFrame);
          }
        };
        video.requestVideoFrameCallback(onFrame);
        video.addEventListener("seeked", () => {
          seeked = { currentTime: video.currentTime, milliseconds: Math.round(performance.now() - started) };
          finish();
        }, { once: true });
        video.currentTime = target;`,
        target,
      );

    const times = [];
    for (const target of targets) {
      const result = await seek(target);
      times.push(result.milliseconds);
      assert.equal(result.error, undefined, result.error);
      assert.ok(Math.abs(result.currentTime - target) < 0.05, `seek to ${target} ended at ${result.currentTime}`);
      assert.ok(Math.abs(result.frameTime - target) < 0.1, `seek to ${target} showed the frame at ${result.frameTime}`);
      assert.equal(`${result.width}x${result.height}`, "1280x720");
    }
    t.diagnostic(`seek times (ms): ${times.join(" ")}`);
  });
});
