// Runs the page's own modules inside Velic Zizi's real window: the named exports of ui/src
// modules are bundled into one ES module (rolldown, from ui/node_modules, in memory), which is
// imported into the running page from a blob URL and kept as window.__velicBench. Its calls go
// through the real bridge; the bundle's bridge module takes over window.__velicBridge, so the
// page's own later calls are not answered: use the page only for the benchmark afterwards.
import { writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const uiFolder = resolve(dirname(fileURLToPath(import.meta.url)), "..", "ui");

/**
 * Bundles `exportsByModule` ({"src/library/scan.ts": ["scanLibraryRoots"], ...}) into module
 * text. The entry file (`name`.ts) is written into `folder`, the benchmark's temporary folder.
 */
export async function bundlePageCode(folder, exportsByModule, name = "bench-entry") {
  const entry = join(folder, `${name}.ts`);
  writeFileSync(
    entry,
    Object.entries(exportsByModule)
      .map(([module, names]) =>
        names.length > 0
          ? `export { ${names.join(", ")} } from ${JSON.stringify(join(uiFolder, module))};`
          : `import ${JSON.stringify(join(uiFolder, module))};`,
      )
      .join("\n"),
  );
  const require = createRequire(join(uiFolder, "package.json"));
  const { rolldown } = await import(pathToFileURL(require.resolve("rolldown")).href);
  const bundle = await rolldown({ input: entry, logLevel: "silent", platform: "browser" });
  try {
    const { output } = await bundle.generate({ format: "es", codeSplitting: false });
    return output[0].code;
  } finally {
    await bundle.close();
  }
}

/** Imports the bundled module into the page of `app`; afterwards it is window.__velicBench. */
export async function injectPageCode(app, code) {
  const failure = await app.driver.executeAsyncScript(
    `const [code, done] = arguments;
    const url = URL.createObjectURL(new Blob([code], { type: "text/javascript" }));
    import(url).then((module) => { window.__velicBench = module; done(null); }, (error) => done(String(error)));`,
    code,
  );
  if (failure) throw new Error(`the page did not take the benchmark's module: ${failure}`);
}
