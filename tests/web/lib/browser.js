// One headless Chromium per test file, with a profile of its own that is removed afterwards, and a
// record of every request the pages make. Debian's chromium is used as installed: puppeteer-core
// downloads no browser.
import { accessSync, constants } from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { delimiter, join } from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

// How long any one wait may take before the test fails rather than hangs, and a whole test.
export const DEADLINE = 20_000;
export const TEST_DEADLINE = 120_000;

export function chromiumPath() {
  if (process.env.DRENVIK_CHROMIUM) {
    return process.env.DRENVIK_CHROMIUM;
  }
  for (const dir of (process.env.PATH ?? "").split(delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = join(dir, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not in this folder
      }
    }
  }
  throw new Error("no chromium on PATH: install it (scripts/deps test) or set DRENVIK_CHROMIUM");
}

export function pagePath() {
  const page = process.env.DRENVIK_PAGE;
  if (!page) {
    throw new Error(
      "DRENVIK_PAGE must be the absolute path of the built page (build/web/drenvik.html)",
    );
  }
  return page;
}

export const pageUrl = () => pathToFileURL(pagePath()).href;

// Chromium's own background traffic (updates, sync, field trials) is switched off, so that any
// request left in the record is the page's.
function chromiumArguments(profile) {
  const args = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    `--user-data-dir=${profile}`,
    // A container's /dev/shm is often too small for a tall page's pictures.
    "--disable-dev-shm-usage",
  ];
  // Chromium's sandbox refuses to start as root; anyone else keeps it.
  if (process.getuid?.() === 0) {
    args.push("--no-sandbox");
  }
  return args;
}

export async function launch() {
  const profile = await mkdtemp(join(tmpdir(), "drenvik-chromium-"));
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: chromiumPath(),
      ignoreDefaultArgs: true,
      args: chromiumArguments(profile),
      pipe: true,
      timeout: DEADLINE * 3,
      protocolTimeout: DEADLINE * 3,
      defaultViewport: { width: 1024, height: 768 },
    });
  } catch (error) {
    await rm(profile, { recursive: true, force: true });
    throw error;
  }
  const session = {
    browser,
    profile,
    // Every request of every page opened through this session: { url, type, page, blocked }.
    requests: [],
    // Uncaught errors of the pages.
    errors: [],
    async newPage() {
      const page = await browser.newPage();
      await watch(session, page);
      return page;
    },
    // A page of the built page, ready for input.
    async open({ viewport } = {}) {
      const page = await session.newPage();
      if (viewport) {
        await page.setViewport(viewport);
      }
      await page.goto(pageUrl(), { waitUntil: "load", timeout: DEADLINE });
      await ready(page);
      return page;
    },
    // Fails the test file (from its `after`) when a page threw and nothing caught it.
    async close() {
      await browser.close();
      await rm(profile, { recursive: true, force: true });
      if (session.errors.length > 0) {
        throw new Error(`uncaught in the page: ${session.errors.join("; ")}`);
      }
    },
  };
  return session;
}

async function watch(session, page) {
  page.on("pageerror", (error) => session.errors.push(String(error)));
  // From the page's own protocol session, which also sees WebSockets and the requests the policy
  // stopped (with the reason why).
  const cdp = await page.createCDPSession();
  await cdp.send("Network.enable");
  const byId = new Map();
  const record = (id, url, type) => {
    const entry = { url, type, page: page.url(), blocked: undefined };
    session.requests.push(entry);
    byId.set(id, entry);
  };
  cdp.on("Network.requestWillBeSent", ({ requestId, request, type }) =>
    record(requestId, request.url, type),
  );
  cdp.on("Network.webSocketCreated", ({ requestId, url }) => record(requestId, url, "WebSocket"));
  cdp.on("Network.webTransportCreated", ({ transportId, url }) =>
    record(transportId, url, "WebTransport"),
  );
  cdp.on("Network.loadingFailed", ({ requestId, blockedReason }) => {
    const entry = byId.get(requestId);
    if (entry) {
      entry.blocked = blockedReason;
    }
  });
}

// The requests that may have reached beyond the browser: all but those the page's policy stopped
// before they were sent.
export function sent(session) {
  return session.requests
    .filter(({ blocked }) => blocked !== "csp")
    .map(({ url, type, page }) => ({ url, type, page }));
}

export async function ready(page) {
  await page.waitForFunction(() => document.documentElement.dataset.ready === "yes", {
    timeout: DEADLINE,
  });
}

// Resolves once the page has run the tasks queued before it: for what must NOT happen after an
// event, as there is no condition to wait for. Input events are acknowledged only after their
// handlers ran, so this covers work a handler leaves for later too.
export async function settle(page) {
  await page.evaluate(
    () =>
      new Promise((resolve) => {
        setTimeout(() => setTimeout(resolve, 0), 0);
      }),
  );
}
