// A loopback HTTPS server for the update transport's tests. Serves files of one folder and
// a few fault routes; prints "PORT <n>" once it listens; ends when killed, and by itself
// after two minutes so that a crashed test leaves nothing listening.
//
//   node https_test_server.mjs <cert.pem> <key.pem> <folder>
//
// Routes:
//   /files/<name>            the file, with Content-Length
//   /chunked/<name>          the file in chunked encoding (no announced size), 64 KiB pieces
//   /redirect/<n>/<path>     n redirects (302, relative), then /<path>
//   /to-http/<path>          a redirect to http://127.0.0.1:<port>/<path>
//   /status/<code>           an empty answer with that status
//   /stall                   headers and one byte, then nothing for 30 s
//   /announce/<bytes>        announces <bytes> as Content-Length, sends 16 bytes, closes
import { readFileSync, createReadStream, existsSync, statSync } from "node:fs";
import { createServer } from "node:https";
import { join, basename } from "node:path";

const [certFile, keyFile, folder] = process.argv.slice(2);
const server = createServer({ cert: readFileSync(certFile), key: readFileSync(keyFile) }, (request, response) => {
  const path = decodeURIComponent(new URL(request.url, "https://127.0.0.1").pathname);
  const parts = path.split("/").filter(Boolean);
  const [route, ...rest] = parts;
  const fileOf = (name) => join(folder, basename(name));
  try {
    switch (route) {
      case "files": {
        const file = fileOf(rest.join("/"));
        if (!existsSync(file)) {
          response.writeHead(404, { "Content-Length": 0 });
          response.end();
          return;
        }
        response.writeHead(200, { "Content-Length": statSync(file).size, "Content-Type": "application/octet-stream" });
        createReadStream(file).pipe(response);
        return;
      }
      case "chunked": {
        const bytes = readFileSync(fileOf(rest.join("/")));
        response.writeHead(200, { "Content-Type": "application/octet-stream" });
        for (let offset = 0; offset < bytes.length; offset += 65536) response.write(bytes.subarray(offset, offset + 65536));
        response.end();
        return;
      }
      case "redirect": {
        const count = Number(rest[0]);
        const target = rest.slice(1).join("/");
        const location = count > 1 ? `/redirect/${count - 1}/${target}` : `/${target}`;
        response.writeHead(302, { Location: location, "Content-Length": 0 });
        response.end();
        return;
      }
      case "to-http": {
        const port = server.address().port;
        response.writeHead(302, { Location: `http://127.0.0.1:${port}/${rest.join("/")}`, "Content-Length": 0 });
        response.end();
        return;
      }
      case "status": {
        response.writeHead(Number(rest[0]), { "Content-Length": 2 });
        response.end("no");
        return;
      }
      case "stall": {
        response.writeHead(200, { "Content-Length": 1000 });
        response.write("x");
        setTimeout(() => response.destroy(), 30000).unref();
        return;
      }
      case "announce": {
        response.writeHead(200, { "Content-Length": rest[0] });
        response.write("0123456789abcdef");
        setTimeout(() => response.destroy(), 2000).unref();
        return;
      }
      default:
        response.writeHead(404, { "Content-Length": 0 });
        response.end();
    }
  } catch (error) {
    response.writeHead(500, { "Content-Length": 0 });
    response.end();
  }
});
server.listen(0, "127.0.0.1", () => {
  process.stdout.write(`PORT ${server.address().port}\n`);
});
setTimeout(() => process.exit(0), 120000);
process.on("SIGTERM", () => process.exit(0));
