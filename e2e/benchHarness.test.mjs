// The benchmarks' window harness (bench/window.mjs) keeps working: it starts Velic Zizi and the
// reference view through the driver, finds each program as the driver's child and reads its
// first contentful paint, waits until it is idle and reads its memory by part. Figures are not
// judged here; the benchmarks print them.
import assert from "node:assert/strict";
import { realpathSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { binary } from "./harness.mjs";
import {
  buildReference,
  firstContentfulPaint,
  makeBenchFolder,
  removeBenchFolder,
  startProgram,
  stopProgram,
  treeMemory,
  treeMemoryParts,
  waitUntilIdle,
} from "../bench/window.mjs";

describe("benchmark window harness", () => {
  let folder;
  let referenceBinary;

  before(() => {
    folder = makeBenchFolder("velic-e2e-bench-");
    referenceBinary = buildReference(folder, { withCompiler: true });
  });

  after(() => {
    if (folder) removeBenchFolder(folder);
  });

  for (const kind of ["app", "reference"]) {
    test(`starts the ${kind === "app" ? "program" : "reference view"} and reads its first contentful paint`, async () => {
      const program = await startProgram(kind, { home: join(folder, `${kind}-home`), referenceBinary });
      try {
        const wanted = realpathSync(kind === "app" ? binary : referenceBinary);
        assert.equal(realpathSync(`/proc/${program.pid}/exe`), wanted);
        const paint = await firstContentfulPaint(program);
        assert.ok(Number.isFinite(paint.paint) && paint.paint > 0, `paint ${paint.paint}`);
        assert.ok(paint.navigationToPaint >= 0, `navigation to paint ${paint.navigationToPaint}`);
        assert.ok(treeMemory(program.pid) > 0);
        // Idle means start-up work has ended: the program answers no open call and runs no child of its own.
        await waitUntilIdle(program, "idle memory", { quiet: 300 });
        if (kind === "app") assert.equal((await program.app.call("test_open_calls")).value, 0);
        const parts = treeMemoryParts(program.pid);
        assert.ok(parts.ui.rss > 0 && parts.web.rss > 0, JSON.stringify(parts));
        const sum = parts.ui.rss + parts.web.rss + (parts.network?.rss ?? 0) + (parts.other?.rss ?? 0);
        assert.ok(Math.abs(parts.total.rss - sum) < 0.01, JSON.stringify(parts));
        assert.ok(parts.total.pss > 0 && parts.total.pss <= parts.total.rss, JSON.stringify(parts));
      } finally {
        await stopProgram(program);
      }
    });
  }
});
