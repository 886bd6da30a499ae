// Message, Key and Your result hold one line however text arrives: every line break the windows
// drop is dropped, typed, pasted, dropped onto the field or committed by an input method.
// Chromium turns some of them into spaces of its own accord, which would still give the same
// result, so the field's text is compared, not only Result.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { TEST_DEADLINE, launch } from "./lib/browser.js";
import { chord, clearAll, expectValue, routes, toClipboard } from "./lib/fields.js";

const breaks = {
  CR: "\r",
  LF: "\n",
  "CR LF": "\r\n",
  VT: "\v",
  FF: "\f",
  NEL: "\u0085",
  LS: "\u2028",
  PS: "\u2029",
};

let session;
let page;
before(async () => {
  session = await launch();
  page = await session.open();
});
after(() => session?.close());

for (const [route, enter] of Object.entries(routes)) {
  describe(`line breaks ${route}`, () => {
    for (const [name, br] of Object.entries(breaks)) {
      test(name, { timeout: TEST_DEADLINE }, async () => {
        await clearAll(page);
        await enter(session, page, "Edit1", `attack at${br} dawn${br}`);
        await enter(session, page, "Edit2", `${br}QWERT YUIOP${br}ASDFG`);
        await enter(session, page, "Hand", `RQYSW${br}JVCSQ XGBDE${br}`);
        await expectValue(page, "Edit1", "attack at dawn");
        await expectValue(page, "Edit2", "QWERT YUIOPASDFG");
        await expectValue(page, "Hand", "RQYSWJVCSQ XGBDE", "Your result");
        await page.click("#Button1");
        await expectValue(page, "Edit3", "RQYSW JVCSQ XGBDE");
      });
    }
  });
}

// A tab stays, as it does in the windows (here it can only be pasted: typed, it moves the focus).
test(
  "tabs, no-break spaces and other controls are no line breaks",
  { timeout: TEST_DEADLINE },
  async () => {
    await clearAll(page);
    await routes.pasted(session, page, "Edit1", "a\tb\u00A0c\u001Fd");
    await expectValue(page, "Edit1", "a\tb\u00A0c\u001Fd");
  },
);

describe("a paste with line breaks inside a text", () => {
  for (const id of ["Edit1", "Edit2", "Hand"]) {
    test(
      `${id}: lands at the caret, the caret after it, one undo step`,
      { timeout: TEST_DEADLINE },
      async () => {
        await clearAll(page);
        await routes.typed(session, page, id, "abef");
        await toClipboard(session, "c\r\nd\u2028");
        await page.bringToFront();
        await page.$eval(`#${id}`, (e) => {
          e.focus();
          e.setSelectionRange(2, 2);
        });
        await chord(page, "Control", "KeyV");
        await expectValue(page, id, "abcdef");
        assert.deepEqual(
          await page.$eval(`#${id}`, (e) => [e.selectionStart, e.selectionEnd]),
          [4, 4],
        );
        await chord(page, "Control", "KeyZ");
        await expectValue(page, id, "abef", "one Ctrl+Z takes the whole paste back");
        await chord(page, "Control", "Shift", "KeyZ");
        await expectValue(page, id, "abcdef", "redo brings the paste back without its breaks");
      },
    );
  }
});
