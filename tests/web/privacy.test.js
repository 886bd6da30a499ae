// The page fetches nothing, sends nothing and keeps nothing: a whole session makes no request but
// the page's own load, its policy refuses whatever would reach out, and no storage holds anything.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { DEADLINE, TEST_DEADLINE, launch, pageUrl, sent } from "./lib/browser.js";
import { chord, expectValue, routes } from "./lib/fields.js";

let session;
let page;
before(async () => {
  session = await launch();
  page = await session.newPage();
  // Every refusal of the policy from the first byte on, the page's own included.
  await page.evaluateOnNewDocument(() => {
    window.violations = [];
    document.addEventListener("securitypolicyviolation", (event) =>
      window.violations.push({ directive: event.effectiveDirective, blocked: event.blockedURI }),
    );
  });
  await page.goto(pageUrl(), { waitUntil: "load", timeout: DEADLINE });
  await page.waitForFunction(() => document.documentElement.dataset.ready === "yes", {
    timeout: DEADLINE,
  });
});
after(() => session?.close());

const violations = () => page.evaluate(() => window.violations);

test(
  "the policy lets the page run without refusing any of it",
  { timeout: TEST_DEADLINE },
  async () => {
    assert.deepEqual(await violations(), []);
    const policies = await page.$$eval('meta[http-equiv="Content-Security-Policy" i]', (metas) =>
      metas.map((meta) => meta.content),
    );
    assert.equal(policies.length, 1, "one policy, in the page");
    const directives = Object.fromEntries(
      policies[0]
        .split(";")
        .map((d) => d.trim().split(/\s+/))
        .filter(([name]) => name)
        .map(([name, ...sources]) => [name.toLowerCase(), sources]),
    );
    assert.deepEqual(directives["default-src"], ["'none'"]);
    // An empty icon of the page's own, so that the browser asks no server for one, is the one
    // source that is no hash.
    const images = JSON.stringify(directives["img-src"] ?? ["'none'"]);
    assert.ok(images === '["data:"]' || images === `["'none'"]`, `img-src ${images}`);
    for (const [name, sources] of Object.entries(directives)) {
      for (const source of sources.filter((s) => !(name === "img-src" && s === "data:"))) {
        // Only hashes, 'none' and the compiling of the inlined module: no host, no scheme, nothing
        // unsafe beyond that.
        assert.match(
          source,
          /^'(none|wasm-unsafe-eval|script|sha(256|384|512)-[A-Za-z0-9+/=]+)'$/,
          `${name} ${source}`,
        );
      }
    }
    for (const name of ["connect-src", "font-src", "media-src", "frame-src", "worker-src"]) {
      assert.deepEqual(directives[name] ?? ["'none'"], ["'none'"], name);
    }
  },
);

test("a whole session of work", { timeout: TEST_DEADLINE * 2 }, async () => {
  await routes.typed(session, page, "Edit1", "attack at dawn");
  await routes.pasted(session, page, "Edit2", "QWERTYUIOPASDFG");
  await routes.dropped(session, page, "Hand", "RQYSW VCSQX GBDE");
  await page.click("#Button1");
  await expectValue(page, "Edit3", "RQYSW JVCSQ XGBDE");
  await page.click("#Check");
  await page.waitForFunction(() => document.getElementById("Report").textContent.trim() !== "", {
    timeout: DEADLINE,
  });
  await page.click("#Button2");
  await page.click("#Button4");
  await page.waitForFunction(() => document.getElementById("Form2").open, { timeout: DEADLINE });
  await chord(page, "Alt", "KeyO");
  await page.emulateMediaType("print");
  await page.pdf({ format: "A4", timeout: DEADLINE });
  await page.emulateMediaType("screen");
  await page.click("#Button5");
  await expectValue(page, "Edit1", "");
  await page.reload({ waitUntil: "load", timeout: DEADLINE });
  await page.waitForFunction(() => document.documentElement.dataset.ready === "yes", {
    timeout: DEADLINE,
  });
  assert.deepEqual(await violations(), [], "the page itself reached for nothing");
});

// [what, a script that would reach out]; each is refused before any request is made.
const reaching = [
  [
    "fetch",
    () =>
      fetch("https://example.org/drenvik").then(
        () => "sent",
        (e) => `refused: ${e.name}`,
      ),
  ],
  [
    "XMLHttpRequest",
    () =>
      new Promise((resolve) => {
        const request = new XMLHttpRequest();
        request.onerror = () => resolve("refused");
        request.onload = () => resolve("sent");
        try {
          request.open("GET", "https://example.org/drenvik");
          request.send();
        } catch (e) {
          resolve(`refused: ${e.name}`);
        }
      }),
  ],
  [
    "sendBeacon",
    () => (navigator.sendBeacon("https://example.org/drenvik", "key") ? "queued" : "refused"),
  ],
  [
    "WebSocket",
    () =>
      new Promise((resolve) => {
        try {
          const socket = new WebSocket("wss://example.org/drenvik");
          socket.onerror = () => resolve("refused");
          socket.onopen = () => resolve("sent");
        } catch (e) {
          resolve(`refused: ${e.name}`);
        }
      }),
  ],
  [
    "an image",
    () =>
      new Promise((resolve) => {
        const image = new Image();
        image.onerror = () => resolve("refused");
        image.onload = () => resolve("sent");
        image.src = "https://example.org/drenvik.png";
      }),
  ],
  [
    "a module",
    () =>
      import("https://example.org/drenvik.js").then(
        () => "sent",
        (e) => `refused: ${e.name}`,
      ),
  ],
];

for (const [what, reach] of reaching) {
  test(`${what} is refused by the policy`, { timeout: TEST_DEADLINE }, async () => {
    const before = (await violations()).length;
    const outcome = await page.evaluate(reach);
    assert.doesNotMatch(String(outcome), /^sent$/);
    await page.waitForFunction((n) => window.violations.length > n, { timeout: DEADLINE }, before);
    const refused = (await violations()).slice(before);
    assert.ok(
      refused.every((v) => /^(https|wss):\/\/example\.org\//.test(v.blocked)),
      JSON.stringify(refused),
    );
  });
}

test("no request in the whole session but the page itself", { timeout: TEST_DEADLINE }, () => {
  const others = sent(session).filter((r) => !(r.url === pageUrl() && r.type === "Document"));
  assert.deepEqual(others, []);
  assert.ok(session.requests.length >= 2, "the page was loaded twice");
});

test(
  "nothing stored: no cookies, no local or session storage, no databases, no caches",
  { timeout: TEST_DEADLINE },
  async () => {
    // Opened from disk the page's origin is opaque, where caches and service workers do not exist.
    const stored = await page.evaluate(async () => ({
      // What outlives a page in the tab's history: its address, its state, the window's name.
      address: location.href.replace(/^[^#?]*/, ""),
      state: history.state,
      name: window.name,
      cookie: document.cookie,
      local: localStorage.length,
      session: sessionStorage.length,
      databases: (await indexedDB.databases()).map((d) => d.name),
      caches: self.caches ? await caches.keys().catch(() => []) : [],
      workers: navigator.serviceWorker
        ? await navigator.serviceWorker.getRegistrations().then(
            (all) => all.length,
            () => 0,
          )
        : 0,
    }));
    assert.deepEqual(stored, {
      address: "",
      state: null,
      name: "",
      cookie: "",
      local: 0,
      session: 0,
      databases: [],
      caches: [],
      workers: 0,
    });
    const cdp = await page.createCDPSession();
    const { cookies } = await cdp.send("Storage.getCookies");
    assert.deepEqual(cookies, []);
  },
);

test(
  "the fields ask the browser not to remember what is typed",
  { timeout: TEST_DEADLINE },
  async () => {
    const autocomplete = await page.$$eval("#Edit1, #Edit2, #Edit3, #Hand", (fields) =>
      fields.map((f) => [f.id, f.getAttribute("autocomplete")]),
    );
    assert.deepEqual(autocomplete, [
      ["Edit1", "off"],
      ["Edit2", "off"],
      ["Edit3", "off"],
      ["Hand", "off"],
    ]);
  },
);
