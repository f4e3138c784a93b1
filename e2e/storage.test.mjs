import assert from "node:assert/strict";
import { test } from "node:test";
import { removeFolder, startApp } from "./harness.mjs";

test("local storage survives a restart", async () => {
  const first = await startApp();
  const home = first.home;
  try {
    await first.driver.executeScript("localStorage.setItem('morvane.libraryFolder', JSON.stringify(['/film']))");
    await first.quit();
    const second = await startApp({ home });
    try {
      assert.equal(await second.driver.getCurrentUrl(), "velic://localhost/index.html");
      assert.equal(await second.driver.executeScript("return localStorage.getItem('morvane.libraryFolder')"), '["/film"]');
    } finally {
      await second.quit();
    }
  } finally {
    removeFolder(home);
  }
});
