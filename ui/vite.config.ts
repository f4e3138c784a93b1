import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// The page's logic modules (.ts, but not the shell's, which installs the bridge's receiver, nor
// a worker's entry) only define values when they load. Telling the bundler so lets it leave out
// a module none of whose exports the page uses, so that the first paint's script carries only
// what the first frame draws; components and style sheets keep their loading effects.
const logicModule = /\/src\/(?!shell\/)(?:[^/?]+\/)*[^/?]+(?<!Worker)\.ts$/;

export default defineConfig({
  plugins: [react()],
  base: "/",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    // No module preload lists: a chunk loaded on demand brings the chunks it imports through the
    // web view's own module loader, from the page's local scheme, so a list of them in the entry
    // (about 2 KB, read before the first paint) would gain nothing. The style sheets of such
    // chunks are still loaded with them.
    modulePreload: false,
    rolldownOptions: {
      treeshake: { moduleSideEffects: (id: string) => !logicModule.test(id) },
    },
  },
  worker: { format: "es" },
  test: {
    environment: "jsdom",
    globals: true,
    setupFiles: ["./src/testSetup.ts"],
    // The page flows type and click through whole dialogs; leave room for a busy machine.
    testTimeout: 15_000,
  },
});
