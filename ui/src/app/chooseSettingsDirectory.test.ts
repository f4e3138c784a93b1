import { afterEach, describe, expect, it } from "vitest";
import { installFakeHost, type FakeHost } from "../shell/fakeHost";
import { chooseSettingsDirectory } from "./chooseSettingsDirectory";

let host: FakeHost | null = null;
afterEach(() => host?.uninstall());

describe("chooseSettingsDirectory", () => {
  it.each<[string, unknown, string]>([
    ["a chosen folder", "/home/coach/Film", "/home/coach/Film"],
    ["the first of several", ["/a", "/b"], "/a"],
    ["a cancelled picker", null, ""],
    ["an empty list", [], ""],
  ])("answers %s", async (_label, answer, expected) => {
    host = installFakeHost(() => answer);
    await expect(chooseSettingsDirectory("Default Library Folder")).resolves.toBe(expected);
    expect(host.calls).toEqual([
      { cmd: "plugin:dialog|open", args: { title: "Default Library Folder", directory: true, multiple: false } },
    ]);
  });
});
