// Starts range_reference_server.py, the benchmarks' plain file server on the loopback.
import { spawn } from "node:child_process";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));

/** Serves `path` until stop(); answers {url, stop}. */
export async function startReferenceServer(path) {
  const server = spawn("python3", [join(here, "range_reference_server.py"), path], { stdio: ["ignore", "pipe", "inherit"] });
  const port = await new Promise((resolve, reject) => {
    server.stdout.once("data", (data) => resolve(Number(data.toString().trim())));
    server.once("exit", () => reject(new Error("the reference server did not start")));
  });
  return { url: `http://127.0.0.1:${port}/${encodeURIComponent(path)}`, stop: () => server.kill() };
}
