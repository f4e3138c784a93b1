import assert from "node:assert/strict";
import { existsSync, readFileSync, writeFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { makeTempFolder, removeFolder, startApp } from "./harness.mjs";

describe("the program's window", () => {
  let app;
  let files;

  before(async () => {
    files = makeTempFolder("velic-e2e-files-");
    app = await startApp({ dialogAnswers: [join(files, "breakdown"), null] });
  });

  after(async () => {
    await app?.quit();
    removeFolder(files);
    if (app) removeFolder(app.home);
  });

  test("loads the page from the page scheme", async () => {
    assert.equal(await app.driver.getCurrentUrl(), "velic://localhost/index.html");
    assert.equal(await app.driver.getTitle(), "Velic Zizi");
    const origin = await app.assetOrigin();
    assert.match(origin, /^http:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{32}$/);
    // No content-security policy: an inline script runs.
    const ran = await app.driver.executeScript(`
      const script = document.createElement("script");
      script.textContent = "window.__inlineRan = true;";
      document.head.appendChild(script);
      return window.__inlineRan === true;`);
    assert.equal(ran, true);
  });

  test("the window opens at 1280 x 800 and cannot be made smaller than 900 x 640", async () => {
    assert.deepEqual(await app.driver.executeScript("return [window.innerWidth, window.innerHeight]"), [1280, 800]);
    await app.driver.manage().window().setRect({ width: 500, height: 400 });
    await app.driver.wait(async () => (await app.driver.executeScript("return window.innerWidth")) < 1280, 5_000);
    assert.deepEqual(await app.driver.executeScript("return [window.innerWidth, window.innerHeight]"), [900, 640]);
    await app.driver.manage().window().setRect({ width: 1280, height: 800 });
  });

  test("never navigates away from the page's origin", async () => {
    await app.driver.executeScript(`
      window.__stayed = true;
      setTimeout(() => { window.location.href = "http://127.0.0.1:9/elsewhere.html"; }, 0);
      window.open("https://example.invalid/", "_blank");`);
    await new Promise((wait) => setTimeout(wait, 500));
    assert.equal(await app.driver.getCurrentUrl(), "velic://localhost/index.html");
    assert.equal(await app.driver.executeScript("return window.__stayed === true"), true);
  });

  test("answers a deep link with the page document", async () => {
    const text = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      fetch("velic://localhost/library/some/deep/link").then((r) => r.text()).then(done, (e) => done("failed: " + e));`);
    assert.match(text, /<div id="root">/);
  });

  test("a command round trip, and the sentences of an unknown command and bad arguments", async () => {
    const theme = await app.call("set_native_caption_theme", { dark: true });
    assert.deepEqual([theme.ok, theme.value], [true, null]);

    const version = await app.call("plugin:app|version");
    assert.deepEqual([version.ok, version.value], [true, "1.0.1-beta.7"]);

    const unknown = await app.call("Set_Native_Caption_Theme", { dark: true });
    assert.deepEqual([unknown.ok, unknown.error], [false, "Command Set_Native_Caption_Theme not found"]);

    const badArgument = await app.call("set_native_caption_theme", { dark: "yes" });
    assert.equal(badArgument.ok, false);
    assert.equal(
      badArgument.error,
      'invalid args `dark` for command `set_native_caption_theme`: invalid type: string "yes", expected a boolean',
    );

    const missing = await app.call("set_native_caption_theme", {});
    assert.equal(
      missing.error,
      "invalid args `dark` for command `set_native_caption_theme`: command set_native_caption_theme missing required key dark",
    );
  });

  test("a message that cannot be read is answered, and a reply's \"__proto__\" stays a plain member", async () => {
    await app.call("plugin:app|version");
    // Posts raw message text, as a page could, and answers what reached the page's bridge.
    const post = (text) =>
      app.driver.executeAsyncScript(
        `const [text, done] = arguments;
        const test = window.__velicTest;
        const id = test.nextId();
        test.replies.set(id, (message) => done({
          ok: message.ok,
          error: message.error ?? null,
          prototypeIsPlain: message.value !== null && typeof message.value === "object"
            ? Object.getPrototypeOf(message.value) === Object.prototype && Object.hasOwn(message.value, "__proto__")
            : null,
        }));
        window.webkit.messageHandlers.velic.postMessage(text.replace("ID", String(id)));`,
        text,
      );
    // A lone UTF-16 surrogate, as JSON.stringify writes it.
    const surrogate = await post('{"id":ID,"cmd":"create_game_folder","args":{"args":["\\ud800","s","g"]}}');
    assert.equal(surrogate.ok, false);
    assert.match(surrogate.error, /^invalid message: /);
    const deep = await post(`{"id":ID,"cmd":"create_game_folder","args":{"args":${"[".repeat(100000)}${"]".repeat(100000)}}}`);
    assert.equal(deep.error, "invalid args `args` for command `create_game_folder`: nested more than 128 levels deep");

    const folder = join(files, "package");
    mkdirSync(join(folder, "media"), { recursive: true });
    writeFileSync(join(folder, "media", "a.mp4"), "video");
    writeFileSync(
      join(folder, "velic-film-package.json"),
      '{"format":"velic-film-package","formatVersion":1,"media":[{"path":"media/a.mp4"}],"__proto__":{"polluted":true}}',
    );
    const read = await post(`{"id":ID,"cmd":"read_zizi_package","args":{"folder":${JSON.stringify(folder)}}}`);
    assert.equal(read.ok, true, read.error);
    assert.equal(read.prototypeIsPlain, true);
  });

  test("a channel's messages arrive in order, then its end, then the reply", async () => {
    const result = await app.call("test_channel_order", { count: 200 }, { channels: ["onProgress"] });
    assert.equal(result.ok, true);
    assert.equal(result.value, "done");
    const kinds = result.events.map((event) => event.kind);
    assert.equal(kinds.length, 202);
    assert.deepEqual(kinds.slice(-2), ["channelEnd", "reply"]);
    result.events.slice(0, 200).forEach((event, index) => {
      assert.equal(event.index, index);
      assert.deepEqual(event.message, { n: index });
    });
    assert.equal(result.events[200].count, 200);
  });

  test("the test build records the file-system service's calls, and each take empties the record", async () => {
    const appData = { baseDir: "appData" };
    const probe = "game-data/recorded-probe.json";
    assert.equal((await app.call("plugin:fs|mkdir", { path: "game-data", recursive: true, ...appData })).ok, true);
    const written = await app.call("plugin:fs|write_text_file", { path: probe, contents: "{}", ...appData });
    assert.equal(written.ok, true, written.error);
    await app.call("test_fs_calls");
    const read = await app.call("plugin:fs|read_text_file", { path: probe, ...appData });
    assert.deepEqual([read.ok, read.value], [true, "{}"], read.error);
    const missingFolder = join(files, "recorded-missing");
    const missing = await app.call("plugin:fs|read_dir", { path: missingFolder });
    assert.equal(missing.ok, false);
    const taken = await app.call("test_fs_calls");
    assert.equal(taken.ok, true, taken.error);
    const mine = taken.value.filter((call) => call.path === probe || call.path === missingFolder);
    assert.deepEqual(
      mine.map(({ command, path, baseDir }) => [command, path, baseDir]),
      [["read_text_file", probe, "appData"], ["read_dir", missingFolder, ""]],
    );
    for (const call of mine) assert.ok(call.startedUs > 0 && call.startedUs <= call.endedUs, JSON.stringify(call));
    assert.ok(mine[0].endedUs <= mine[1].startedUs);
    const again = await app.call("test_fs_calls");
    assert.deepEqual(again.value.filter((call) => call.path === probe || call.path === missingFolder), []);
  });

  test("a body that ends abnormally answers its fixed sentence", async () => {
    const result = await app.call("test_abnormal_end");
    assert.deepEqual([result.ok, result.error], [false, "The test command ended unexpectedly."]);
  });

  test("the file-system service writes only inside its scopes", async () => {
    const refusedPath = join(files, "notes.txt");
    const refused = await app.call("plugin:fs|write_text_file", { path: refusedPath, contents: "x" });
    assert.deepEqual([refused.ok, refused.error], [false, `forbidden path: ${refusedPath}`]);
    assert.equal(existsSync(refusedPath), false);

    const sneaky = await app.call("plugin:fs|write_text_file", {
      path: "game-data/../escape.json",
      contents: "{}",
      baseDir: "appData",
    });
    assert.deepEqual([sneaky.ok, sneaky.error], [false, `forbidden path: ${join(app.appDataDir, "escape.json")}`]);

    const csvPath = join(files, "Breakdown.CSV");
    const csv = await app.call("plugin:fs|write_text_file", { path: csvPath, contents: "PLAY #,ODK\n1,O\n" });
    assert.equal(csv.ok, true, csv.error);
    assert.equal(readFileSync(csvPath, "utf8"), "PLAY #,ODK\n1,O\n");

    const made = await app.call("plugin:fs|mkdir", { path: "game-data", baseDir: "appData", recursive: true });
    assert.equal(made.ok, true, made.error);
    const saved = await app.call("plugin:fs|write_text_file", {
      path: "game-data/game.json",
      contents: '{"version":1}',
      baseDir: "appData",
    });
    assert.equal(saved.ok, true, saved.error);
    const read = await app.call("plugin:fs|read_text_file", { path: "game-data/game.json", baseDir: "appData" });
    assert.deepEqual([read.ok, read.value], [true, '{"version":1}']);

    mkdirSync(join(files, "film"), { recursive: true });
    writeFileSync(join(files, "film", "a.bin"), Buffer.from([0, 1, 2, 255]));
    const listed = await app.call("plugin:fs|read_dir", { path: join(files, "film") });
    assert.deepEqual(listed.value, [{ name: "a.bin", isDirectory: false, isFile: true, isSymlink: false }]);
    const bytes = await app.call("plugin:fs|read_file", { path: join(files, "film", "a.bin") });
    assert.equal(bytes.value, Buffer.from([0, 1, 2, 255]).toString("base64"));
  });

  test("the dialog service answers from the test's list in automation mode", async () => {
    const chosen = await app.call("plugin:dialog|save", {
      title: "Export breakdown",
      filters: [{ name: "CSV", extensions: ["csv"] }],
    });
    assert.deepEqual([chosen.ok, chosen.value], [true, join(files, "breakdown.csv")]);
    const cancelled = await app.call("plugin:dialog|open", { directory: true });
    assert.deepEqual([cancelled.ok, cancelled.value], [true, null]);
  });

  test("the path, application and resource services", async () => {
    const appData = await app.call("plugin:path|resolve_directory", { directory: "appData" });
    assert.deepEqual([appData.ok, appData.value], [true, app.appDataDir]);
    const documents = await app.call("plugin:path|resolve_directory", { directory: "document" });
    assert.equal(documents.ok, true);
    assert.match(documents.value, /^\//);
    const name = await app.call("plugin:app|name");
    const identifier = await app.call("plugin:app|identifier");
    assert.deepEqual([name.value, identifier.value], ["Velic Zizi", "com.morvane.app"]);
    const closed = await app.call("plugin:resources|close", { rid: 42 });
    assert.deepEqual([closed.ok, closed.error], [false, "resource id 42 is invalid"]);
  });

  test("refuses a service command the access list does not grant", async () => {
    const result = await app.call("plugin:fs|rename", { oldPath: "/etc/hostname", newPath: join(files, "x") });
    assert.deepEqual([result.ok, result.error], [false, "plugin:fs|rename not allowed by the access list"]);
    // copy_file is granted, within the same scopes as writes.
    const copy = await app.call("plugin:fs|copy_file", { from: "/etc/hostname", to: join(files, "x.csv") });
    assert.deepEqual([copy.ok, copy.error], [false, "forbidden path: /etc/hostname"]);
  });

  test("confirm() answered Cancel leaves the page unchanged", async () => {
    await app.driver.executeScript(`
      window.__confirmAnswer = "pending";
      document.body.dataset.step = "before";
      setTimeout(() => {
        const answer = window.confirm("Remove this library?");
        window.__confirmAnswer = answer;
        if (answer) document.body.dataset.step = "done";
      }, 0);`);
    await app.driver.wait(async () => {
      try {
        await app.driver.switchTo().alert();
        return true;
      } catch {
        return false;
      }
    }, 10_000);
    const alert = await app.driver.switchTo().alert();
    assert.equal(await alert.getText(), "Remove this library?");
    await alert.dismiss();
    await app.driver.wait(async () => (await app.driver.executeScript("return window.__confirmAnswer")) !== "pending", 10_000);
    assert.equal(await app.driver.executeScript("return window.__confirmAnswer"), false);
    assert.equal(await app.driver.executeScript("return document.body.dataset.step"), "before");
  });
});
