// Import rules of the page, checked by `npm run check:imports` (and by the page suite).
// Folders under src/ depend on each other in one direction only: records and primitives at the
// ground floor, the logic folders above them, components and app/ on top. No two files import
// each other either, through any number of others; a type-only import counts like any other.
//
// Every folder but app/ holds logic (.ts modules): the ground floor and the shell among them.
const logicFolders = `^src/(${[
  "records",
  "primitives",
  "shell",
  "data",
  "breakdown",
  "library",
  "add-games",
  "packages",
  "video-export",
  "ffmpeg-setup",
  "review",
  "player",
  "playlists",
  "settings",
  "appearance",
  "help",
  "tour",
  "updates",
].join("|")})/`;

/** @type {import("dependency-cruiser").IConfiguration} */
module.exports = {
  forbidden: [
    {
      name: "no-folder-cycles",
      comment: "Two folders must not import each other, directly or through others.",
      severity: "error",
      scope: "folder",
      from: { path: "^src/" },
      to: { circular: true },
    },
    {
      name: "no-file-cycles",
      comment: "Two files must not import each other, directly or through others; type-only imports count too.",
      severity: "error",
      from: { path: "^src/" },
      to: { circular: true },
    },
    {
      name: "logic-imports-no-app",
      comment: "Logic folders never import app/: app/ composes them, not the other way round.",
      severity: "error",
      from: { path: logicFolders },
      to: { path: "^src/app/" },
    },
    {
      name: "logic-imports-no-components",
      comment: "Logic modules (.ts) never import React components (.tsx).",
      severity: "error",
      from: { path: `${logicFolders}.+\\.ts$` },
      to: { path: "\\.tsx$" },
    },
    {
      name: "records-import-only-primitives",
      comment: "Records sit at the ground floor: they import only records and primitives.",
      severity: "error",
      from: { path: "^src/records/" },
      to: { path: "^src/", pathNot: "^src/(records|primitives)/" },
    },
    {
      name: "only-shell-calls-the-bridge",
      comment: "Every native call goes through a function of src/shell/; only src/shell/ imports the bridge itself.",
      severity: "error",
      from: { pathNot: "^src/shell/" },
      to: { path: "^src/shell/bridge\\.ts$" },
    },
    {
      name: "no-unresolvable",
      comment: "Every relative import names a file that exists.",
      severity: "error",
      from: {},
      to: { couldNotResolve: true, pathNot: "^vite/client$" },
    },
  ],
  options: {
    // Tests compose any modules they exercise; the rules are about the page's own code.
    exclude: { path: ["\\.test\\.tsx?$", "^src/testSetup\\.ts$"] },
    doNotFollow: { path: "node_modules" },
    tsPreCompilationDeps: true,
    tsConfig: { fileName: "tsconfig.json" },
    enhancedResolveOptions: { extensions: [".ts", ".tsx", ".js", ".json"] },
  },
};
