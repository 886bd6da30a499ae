// The page served by a static host, where the browser gives it a real origin and may keep it in
// the back-forward cache: leaving it and coming back shows empty fields, and it still asks the
// host for nothing but itself and stores nothing under its origin.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { DEADLINE, TEST_DEADLINE, launch, ready } from "./lib/browser.js";
import { clearAll, expectValue, routes, value } from "./lib/fields.js";
import { serve } from "./lib/server.js";

let session;
let host;
let page;
let restored;
let notRestored;
before(async () => {
  host = await serve();
  session = await launch();
  page = await session.newPage();
  const cdp = await page.createCDPSession();
  await cdp.send("Page.enable");
  notRestored = [];
  cdp.on("Page.backForwardCacheNotUsed", ({ notRestoredExplanations }) =>
    notRestored.push(notRestoredExplanations.map((e) => e.reason)),
  );
  // How each showing of a page came about: from the back-forward cache or loaded.
  await page.evaluateOnNewDocument(() => {
    window.addEventListener("pageshow", (event) => {
      window.shows = [...(window.shows ?? []), event.persisted ? "cache" : "load"];
    });
  });
  restored = async () => page.evaluate(() => window.shows.at(-1) === "cache");
  await page.goto(host.page, { waitUntil: "load", timeout: DEADLINE });
  await ready(page);
});
after(async () => {
  await session?.close();
  await host?.close();
});

const fields = ["Edit1", "Edit2", "Edit3", "Hand"];
const values = () => Promise.all(fields.map((id) => value(page, id)));

async function work() {
  await clearAll(page);
  await routes.typed(session, page, "Edit1", "attack at dawn");
  await routes.pasted(session, page, "Edit2", "QWERTYUIOPASDFG");
  await routes.typed(session, page, "Hand", "RQYSW JVCSQ XGBDE");
  await page.click("#Button1");
  await expectValue(page, "Edit3", "RQYSW JVCSQ XGBDE");
  await page.click("#Check");
  await page.waitForFunction(() => document.getElementById("Report").textContent.trim() !== "", {
    timeout: DEADLINE,
  });
}

async function expectEmpty(how) {
  await ready(page);
  assert.deepEqual(await values(), ["", "", "", ""], how);
  const report = await page.$eval("#Report", (r) => r.textContent.trim());
  assert.equal(report, "", `${how}: the report`);
}

test("works from a static host", { timeout: TEST_DEADLINE }, async () => {
  await work();
});

test("back to the page shows empty fields", { timeout: TEST_DEADLINE }, async (t) => {
  await page.goto(host.elsewhere, { waitUntil: "load", timeout: DEADLINE });
  await page.goBack({ waitUntil: "load", timeout: DEADLINE });
  await expectEmpty("back");
  t.diagnostic(
    (await restored())
      ? "restored from the back-forward cache"
      : `loaded again: ${notRestored.at(-1)}`,
  );
});

test("forward and back again shows empty fields", { timeout: TEST_DEADLINE }, async (t) => {
  await work();
  await page.goForward({ waitUntil: "load", timeout: DEADLINE });
  await page.goBack({ waitUntil: "load", timeout: DEADLINE });
  await expectEmpty("forward, back");
  t.diagnostic(
    (await restored())
      ? "restored from the back-forward cache"
      : `loaded again: ${notRestored.at(-1)}`,
  );
});

test("reloaded, the page shows empty fields", { timeout: TEST_DEADLINE }, async () => {
  await work();
  await page.reload({ waitUntil: "load", timeout: DEADLINE });
  await expectEmpty("reload");
});

test("nothing stored under the page origin", { timeout: TEST_DEADLINE }, async () => {
  await work();
  const stored = await page.evaluate(async () => ({
    cookie: document.cookie,
    local: localStorage.length,
    session: sessionStorage.length,
    databases: (await indexedDB.databases()).map((d) => d.name),
    caches: await caches.keys(),
    workers: (await navigator.serviceWorker.getRegistrations()).length,
  }));
  assert.deepEqual(stored, {
    cookie: "",
    local: 0,
    session: 0,
    databases: [],
    caches: [],
    workers: 0,
  });
  const cdp = await page.createCDPSession();
  const origin = new URL(host.page).origin;
  const { usage } = await cdp.send("Storage.getUsageAndQuota", { origin });
  assert.equal(usage, 0, "bytes stored under the origin");
});

test("the host was asked for nothing but the pages themselves", { timeout: TEST_DEADLINE }, () => {
  // Not even for an icon, which a browser asks a site for unless the page has one of its own (the
  // other page has one, so an icon asked for would be the page's).
  assert.deepEqual([...new Set(host.requests)].sort(), [
    "GET /drenvik.html",
    "GET /elsewhere.html",
  ]);
});
