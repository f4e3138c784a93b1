// The benchmarks' window harness (bench/window.mjs) keeps working: it starts Velic Zizi and the
// reference view through the driver, finds each program as the driver's child and reads its
// first contentful paint. Figures are not judged here; the benchmarks print them.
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
      } finally {
        await stopProgram(program);
      }
    });
  }
});
