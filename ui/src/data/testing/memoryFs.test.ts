import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { copyFile, exists, mkdir, readDir, readFile, readTextFile, remove, writeTextFile } from "../../shell/fs";
import { installMemoryFs, type MemoryFs } from "./memoryFs";

describe("in-memory file system behind the fake shell", () => {
  let fs: MemoryFs;
  const app = { baseDir: "appData" } as const;
  beforeEach(() => {
    fs = installMemoryFs({ appDataDir: "/data/velic" });
    fs.putDir("/media/film");
  });
  afterEach(() => fs.uninstall());

  it.each([
    ["writes a CSV anywhere", () => writeTextFile("/media/film/plays.csv", "a"), null],
    ["refuses a text file outside the data folders", () => writeTextFile("/media/film/plays.txt", "a"), "forbidden path: /media/film/plays.txt"],
    ["refuses a plain .json backup name", () => writeTextFile("/media/film/b.json", "a"), "forbidden path: /media/film/b.json"],
    ["writes a backup anywhere", () => writeTextFile("/media/film/b.morvane-backup.json", "a"), null],
    ["refuses a file directly in the application-data folder", () => writeTextFile("x.json", "a", app), "forbidden path: /data/velic/x.json"],
    ["refuses a sibling folder whose name begins like a data folder", () => exists("game-data-old", app), "forbidden path: /data/velic/game-data-old"],
    ["refuses to read a snapshot as text", () => readTextFile("metadata-snapshots/a.json", app), "forbidden path: /data/velic/metadata-snapshots/a.json"],
    ["refuses to remove a game data file", () => remove("game-data/a.json", app), "forbidden path: /data/velic/game-data/a.json"],
    ["copies a game data file beside itself", () => copyFile("game-data/a.json", "game-data/a.json.kept", app), null],
    ["refuses a copy into a place it may not write", () => copyFile("/data/velic/game-data/a.json", "/media/film/a.txt"), "forbidden path: /media/film/a.txt"],
    ["never copies over an existing file", () => copyFile("game-data/a.json", "game-data/a.json", app), "failed to copy file from /data/velic/game-data/a.json to /data/velic/game-data/a.json: File exists (os error 17)"],
    ["resolves .. before matching", () => writeTextFile("game-data/../x.json", "a", app), "forbidden path: /data/velic/x.json"],
  ])("%s", async (_, call, refusal) => {
    await mkdir("game-data", { ...app, recursive: true });
    fs.putFile("/data/velic/game-data/a.json", "{}");
    if (refusal === null) await expect(call()).resolves.toBeNull();
    else await expect(call()).rejects.toBe(refusal);
  });

  it("behaves like a disk for the calls the page makes", async () => {
    expect(await exists("game-data", app)).toBe(false);
    await expect(writeTextFile("game-data/a.json", "{}", app)).rejects.toMatch(/os error 2/);
    await mkdir("game-data", { ...app, recursive: true });
    await mkdir("game-data", { ...app, recursive: true });
    await expect(mkdir("game-data", app)).rejects.toMatch(/os error 17/);
    await writeTextFile("game-data/a.json", "{\"ü\":1}", app);
    expect(await readTextFile("game-data/a.json", app)).toBe("{\"ü\":1}");
    expect(new TextDecoder().decode(await readFile("/data/velic/game-data/a.json"))).toBe("{\"ü\":1}");
    fs.putDir("/data/velic/game-data/sub");
    expect(await readDir("game-data", app)).toEqual([
      { name: "sub", isDirectory: true, isFile: false, isSymlink: false },
      { name: "a.json", isDirectory: false, isFile: true, isSymlink: false },
    ]);
    fs.putFile("/data/velic/metadata-snapshots/s.json", "{}");
    await remove("metadata-snapshots/s.json", app);
    expect(fs.fileText("/data/velic/metadata-snapshots/s.json")).toBeUndefined();
    const stop = fs.addFault((command) => (command === "read_dir" ? "Input/output error (os error 5)" : undefined));
    await expect(readDir("/media/film")).rejects.toBe("Input/output error (os error 5)");
    stop();
    expect(await readDir("/media/film")).toEqual([]);
  });

  it("copies bytes as the program does, never replacing a file", async () => {
    const damaged = new Uint8Array([0x7b, 0x22, 0x6e, 0x22, 0x3a, 0x22, 0x63, 0x61, 0x66, 0xe9, 0x22, 0x7d]);
    fs.putBytes("/data/velic/game-data/g.json", damaged);
    await expect(readTextFile("game-data/g.json", app)).rejects.toBe(
      "failed to read file as text at path: /data/velic/game-data/g.json: stream did not contain valid UTF-8",
    );
    await copyFile("game-data/g.json", "game-data/g.json.unreadable-1", app);
    expect(fs.fileBytes("/data/velic/game-data/g.json.unreadable-1")).toEqual(damaged);
    expect(await readFile("game-data/g.json.unreadable-1", app)).toEqual(damaged);
    await expect(copyFile("game-data/g.json", "game-data/g.json.unreadable-1", app)).rejects.toBe(
      "failed to copy file from /data/velic/game-data/g.json to /data/velic/game-data/g.json.unreadable-1: File exists (os error 17)",
    );
    await expect(copyFile("/data/velic/game-data/g.json", "/media/film/g.json")).rejects.toBe("forbidden path: /media/film/g.json");
    await expect(readFile("game-data", app)).rejects.toBe("not a regular file: /data/velic/game-data");
    await expect(readFile("game-data/g.json", { ...app, maxBytes: 11 })).rejects.toBe(
      "file too large to read: /data/velic/game-data/g.json is larger than 11 bytes",
    );
    const stop = fs.addFault((command, path) => (command === "copy_file" && path.endsWith(".unreadable-2") ? "No space left on device (os error 28)" : undefined));
    await expect(copyFile("game-data/g.json", "game-data/g.json.unreadable-2", app)).rejects.toBe("No space left on device (os error 28)");
    stop();
    expect(fs.fileBytes("/data/velic/game-data/g.json.unreadable-2")).toBeUndefined();
  });
});
