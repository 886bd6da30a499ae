// The page on a static host: a server on the loopback address that serves the built page and one
// other page to leave it for, and records every request it receives.
import { readFile } from "node:fs/promises";
import http from "node:http";
import { pagePath } from "./browser.js";

export async function serve() {
  const body = await readFile(pagePath());
  const requests = [];
  const server = http.createServer((request, response) => {
    requests.push(`${request.method} ${request.url}`);
    if (request.url === "/drenvik.html") {
      response.writeHead(200, { "content-type": "text/html; charset=utf-8" });
      response.end(body);
    } else if (request.url === "/elsewhere.html") {
      response.writeHead(200, { "content-type": "text/html; charset=utf-8" });
      response.end(
        '<!doctype html><title>Elsewhere</title><link rel="icon" href="data:,"><p>Elsewhere</p>',
      );
    } else {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  return {
    page: `${base}/drenvik.html`,
    elsewhere: `${base}/elsewhere.html`,
    requests,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
