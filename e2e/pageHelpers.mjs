// Small helpers the end-to-end tests share on top of harness.mjs: waiting for the page,
// starting the program with a changed environment or a stored library, private program folders,
// the game id of a folder, and reading pixels of a screenshot.
import { mkdirSync, readdirSync, symlinkSync } from "node:fs";
import { join } from "node:path";
import { inflateSync } from "node:zlib";
import { startApp } from "./harness.mjs";

/** The key under which the page keeps the library's state in local storage. */
export const libraryStateKey = "morvane.settings";

/** Starts the program with the library state stored the way the page stores it. */
export async function startWithLibrary(libraryState, options = {}) {
  const first = await startApp(options);
  await first.driver.executeScript(
    `localStorage.setItem("${libraryStateKey}", JSON.stringify(Object.assign({ version: 4 }, arguments[0])));`,
    libraryState,
  );
  await first.quit();
  return startApp({ ...options, home: first.home });
}

/** Polls a page expression (the body of a function returning a value) until it is truthy; answers that value. */
export async function waitForPage(app, script, { timeout = 15_000, message } = {}) {
  let value;
  await app.driver.wait(
    async () => {
      value = await app.driver.executeScript(script);
      return Boolean(value);
    },
    timeout,
    message ?? `page never satisfied: ${script}`,
  );
  return value;
}

/**
 * Presses a button from inside the page in the same step that finds it enabled. The library's
 * entries take no press while a scan runs, and a scan can start between a driver's check and its
 * press; on a busy machine the driver's pointer press on a still, enabled button was also seen to
 * reach nothing.
 */
export async function pressWhenEnabled(app, element, message, timeout = 30_000) {
  await app.driver.wait(
    () => app.driver.executeScript("if (arguments[0].disabled) return false; arguments[0].click(); return true;", element),
    timeout,
    message,
  );
}

/**
 * Starts the program with some environment variables changed (a value of undefined removes
 * the variable). The program inherits the driver's environment, and the harness builds that
 * from this process's environment when it starts, so the change lasts only for the start.
 */
export async function startAppWithEnvironment(changes, options = {}) {
  const saved = {};
  for (const [name, value] of Object.entries(changes)) {
    saved[name] = process.env[name];
    if (value === undefined) delete process.env[name];
    else process.env[name] = value;
  }
  try {
    return await startApp(options);
  } finally {
    for (const [name, value] of Object.entries(saved)) {
      if (value === undefined) delete process.env[name];
      else process.env[name] = value;
    }
  }
}

/**
 * A folder of symbolic links to every program of the given system folders except the named
 * ones, to stand in for PATH: Xvfb, the driver and everything else still start, the left-out
 * programs are not found.
 */
export function programFolderWithout(folder, leftOut, systemFolders = ["/usr/bin", "/usr/sbin"]) {
  mkdirSync(folder, { recursive: true });
  const taken = new Set(leftOut);
  for (const system of systemFolders) {
    let names;
    try {
      names = readdirSync(system);
    } catch {
      continue;
    }
    for (const name of names) {
      if (taken.has(name)) continue;
      taken.add(name);
      symlinkSync(join(system, name), join(folder, name));
    }
  }
  return folder;
}

/** A folder holding symbolic links named ffmpeg and ffprobe to the system's copies. */
export function ffmpegCopyFolder(folder, system = "/usr/bin") {
  mkdirSync(folder, { recursive: true });
  for (const name of ["ffmpeg", "ffprobe"]) symlinkSync(join(system, name), join(folder, name));
  return folder;
}

// ---- game ids ----------------------------------------------------------------------------

/** 64-bit FNV-1a over the UTF-16 code units of a text, in base 36. */
function fnv1a64Base36(text) {
  let hash = 0xcbf29ce484222325n;
  for (let index = 0; index < text.length; index += 1) {
    hash ^= BigInt(text.charCodeAt(index));
    hash = (hash * 0x100000001b3n) & 0xffffffffffffffffn;
  }
  return hash.toString(36);
}

/** The id the game data store gives a game folder (its data file is "game-data/<id>.json"). */
export function gameIdForFolder(path) {
  const key = path.trim().replace(/[\\/]+$/, "").replace(/\\/g, "/").toLowerCase();
  return `game-${fnv1a64Base36(key)}`;
}

// ---- screenshots ------------------------------------------------------------------------

function paeth(left, up, upLeft) {
  const estimate = left + up - upLeft;
  const toLeft = Math.abs(estimate - left);
  const toUp = Math.abs(estimate - up);
  const toUpLeft = Math.abs(estimate - upLeft);
  if (toLeft <= toUp && toLeft <= toUpLeft) return left;
  return toUp <= toUpLeft ? up : upLeft;
}

/** Decodes an 8-bit RGB or RGBA PNG without interlacing into {width, height, channels, pixels}. */
export function decodePng(buffer) {
  if (buffer.readUInt32BE(0) !== 0x89504e47) throw new Error("not a PNG");
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString("latin1", offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colourType, , , interlace] = body.subarray(8, 13);
      if (depth !== 8 || interlace !== 0 || (colourType !== 2 && colourType !== 6)) {
        throw new Error(`unsupported PNG (depth ${depth}, colour type ${colourType}, interlace ${interlace})`);
      }
      channels = colourType === 6 ? 4 : 3;
    } else if (type === "IDAT") {
      data.push(body);
    } else if (type === "IEND") {
      break;
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let row = 0; row < height; row += 1) {
    const filter = raw[row * (stride + 1)];
    const line = raw.subarray(row * (stride + 1) + 1, (row + 1) * (stride + 1));
    for (let index = 0; index < stride; index += 1) {
      const left = index >= channels ? pixels[row * stride + index - channels] : 0;
      const up = row > 0 ? pixels[(row - 1) * stride + index] : 0;
      const upLeft = row > 0 && index >= channels ? pixels[(row - 1) * stride + index - channels] : 0;
      const predictor = [0, left, up, (left + up) >> 1, paeth(left, up, upLeft)][filter];
      if (predictor === undefined) throw new Error(`bad PNG filter ${filter}`);
      pixels[row * stride + index] = (line[index] + predictor) & 0xff;
    }
  }
  return { width, height, channels, pixels };
}

/** The mean brightness (0–255) of the pixels of a decoded image within a rectangle. */
export function meanBrightness(image, { x = 0, y = 0, width = image.width - x, height = image.height - y } = {}) {
  let total = 0;
  for (let row = y; row < y + height; row += 1) {
    for (let column = x; column < x + width; column += 1) {
      const at = (row * image.width + column) * image.channels;
      total += 0.2126 * image.pixels[at] + 0.7152 * image.pixels[at + 1] + 0.0722 * image.pixels[at + 2];
    }
  }
  return total / (width * height);
}

/** The relative brightness (0–1) of a CSS colour as getComputedStyle writes it ("rgb(…)" or "rgba(…)"). */
export function cssBrightness(colour) {
  const parts = /^rgba?\((\d+),\s*(\d+),\s*(\d+)/.exec(colour);
  if (!parts) throw new Error(`not a computed colour: ${colour}`);
  const [red, green, blue] = parts.slice(1, 4).map(Number);
  return (0.2126 * red + 0.7152 * green + 0.0722 * blue) / 255;
}
