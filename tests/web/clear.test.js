// Clear all leaves nothing behind: not in the fields, not in the working shown below them, and
// nothing that undo or redo could bring back, whichever field has the focus when they are pressed.
import assert from "node:assert/strict";
import { after, afterEach, before, beforeEach, describe, test } from "node:test";
import { TEST_DEADLINE, launch, settle } from "./lib/browser.js";
import { chord, expectValue, routes, value } from "./lib/fields.js";

const fields = ["Edit1", "Edit2", "Edit3", "Hand"];
const message = "attack at dawn";
const key = "QWERTYUIOPASDFG";

let session;
let page;
before(async () => {
  session = await launch();
});
after(() => session?.close());
// A page of its own for each test: what one leaves behind must not decide the next.
beforeEach(async () => {
  page = await session.open();
});
afterEach(() => page?.close());

const values = () => Promise.all(fields.map((id) => value(page, id)));
// Every letter the page shows outside its buttons and labels' captions.
const shown = () =>
  page.evaluate(() => ({
    report: document.getElementById("Report").textContent.trim(),
    worksheet: document.getElementById("Worksheet").textContent.replace(/\s+/g, " ").trim(),
  }));

// Each field filled the way named, the working shown, then Clear all pressed.
async function workAndClear(route) {
  await routes[route](session, page, "Edit1", message);
  await routes[route](session, page, "Edit2", key);
  await routes[route](session, page, "Hand", "RQYSW VCSQX GBDE");
  await page.click("#Button1");
  await expectValue(page, "Edit3", "RQYSW JVCSQ XGBDE");
  await page.click("#Check");
  await page.waitForFunction(() => document.getElementById("Report").textContent.trim() !== "");
  await page.click("#Button5");
  for (const id of fields) {
    await expectValue(page, id, "");
  }
}

for (const route of ["typed", "pasted", "dropped"]) {
  describe(`text ${route}, then Clear all`, () => {
    test(
      "empties the fields, the report and the worksheet",
      { timeout: TEST_DEADLINE },
      async () => {
        await workAndClear(route);
        const { report, worksheet } = await shown();
        assert.equal(report, "");
        // The worksheet may keep its captions, never the letters of the key, message or result.
        const letters = worksheet.replace(/[^A-Z]/g, "");
        for (const run of ["QWERT", "ATTAC", "RQYSW"]) {
          assert.equal(letters.includes(run), false, `${run} in "${worksheet}"`);
        }
      },
    );

    for (const id of ["Edit1", "Edit2", "Edit3", "Hand"]) {
      test(`undo and redo in ${id} bring nothing back`, { timeout: TEST_DEADLINE }, async () => {
        await workAndClear(route);
        await page.focus(`#${id}`);
        for (const keys of [
          ["Control", "KeyZ"],
          ["Control", "KeyZ"],
          ["Control", "KeyZ"],
          ["Control", "Shift", "KeyZ"],
          ["Control", "KeyY"],
        ]) {
          await chord(page, ...keys);
          await settle(page);
          assert.deepEqual(await values(), ["", "", "", ""], keys.join("+"));
        }
        // The browser's own Undo of the context menu is the same command.
        await page.evaluate(() => document.execCommand("undo"));
        await settle(page);
        assert.deepEqual(await values(), ["", "", "", ""], "the undo command");
      });
    }
  });
}

test("Clear all with every field empty leaves them empty", { timeout: TEST_DEADLINE }, async () => {
  await page.click("#Button5");
  await page.click("#Button5");
  await settle(page);
  assert.deepEqual(await values(), ["", "", "", ""]);
});

test("typing after Clear all starts a new history", { timeout: TEST_DEADLINE }, async () => {
  await workAndClear("typed");
  await routes.typed(session, page, "Edit1", "new");
  await page.focus("#Edit1");
  for (let i = 0; i < 4; i++) {
    await chord(page, "Control", "KeyZ");
  }
  await settle(page);
  assert.deepEqual(await values(), ["", "", "", ""], "undo takes back the new text only");
});
