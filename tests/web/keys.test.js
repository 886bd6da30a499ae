// The keyboard: Alt with a caption's underlined letter presses that button (and is never typed
// into the field that has the focus), Help's Alt+H does nothing, the tab order is the window's,
// and Enter presses no button.
import assert from "node:assert/strict";
import { after, before, beforeEach, describe, test } from "node:test";
import { DEADLINE, TEST_DEADLINE, launch, settle } from "./lib/browser.js";
import { chord, clearAll, expectValue, typeInto, value } from "./lib/fields.js";

let session;
let page;
before(async () => {
  session = await launch();
  page = await session.open();
  // The browser's print dialog cannot be shown headless: count the calls instead.
  await page.evaluate(() => {
    window.printed = 0;
    window.print = () => {
      window.printed += 1;
    };
  });
});
after(() => session?.close());

const alt = (letter) => chord(page, "Alt", `Key${letter}`);
const isOpen = () => page.$eval("#Form2", (dialog) => dialog.open);
const focused = () => page.evaluate(() => document.activeElement?.id ?? "");

async function fill(message = "attack at dawn") {
  await clearAll(page);
  await typeInto(page, "Edit1", message);
  await typeInto(page, "Edit2", "QWERTYUIOPASDFG");
}

describe("mnemonics, from the Message field", () => {
  beforeEach(() => fill());

  test("Alt+E encrypts", { timeout: TEST_DEADLINE }, async () => {
    await page.focus("#Edit1");
    await alt("E");
    await expectValue(page, "Edit3", "RQYSW JVCSQ XGBDE");
    assert.equal(await value(page, "Edit1"), "attack at dawn", "no letter typed into Message");
  });

  test("Alt+D decrypts", { timeout: TEST_DEADLINE }, async () => {
    await fill("RQYSW JVCSQ XGBDE");
    await page.focus("#Edit1");
    await alt("D");
    await expectValue(page, "Edit3", "ATTACKATDAWNXXX");
    assert.equal(await value(page, "Edit1"), "RQYSW JVCSQ XGBDE", "no letter typed into Message");
  });

  test("Alt+A opens About, Alt+O closes it", { timeout: TEST_DEADLINE }, async () => {
    await page.focus("#Edit1");
    await alt("A");
    await page.waitForFunction(() => document.getElementById("Form2").open, { timeout: DEADLINE });
    await alt("O");
    await page.waitForFunction(() => !document.getElementById("Form2").open, { timeout: DEADLINE });
    assert.equal(await value(page, "Edit1"), "attack at dawn");
  });

  test("Alt+C clears all three fields", { timeout: TEST_DEADLINE }, async () => {
    await page.click("#Button1");
    await expectValue(page, "Edit3", "RQYSW JVCSQ XGBDE");
    await page.focus("#Edit2");
    await alt("C");
    for (const id of ["Edit1", "Edit2", "Edit3"]) {
      await expectValue(page, id, "");
    }
  });

  test("Alt+K checks Your result", { timeout: TEST_DEADLINE }, async () => {
    await typeInto(page, "Hand", "RQYSW JVCSQ XGBDE");
    await alt("K");
    await page.waitForFunction(() => document.getElementById("Report").textContent.trim() !== "", {
      timeout: DEADLINE,
    });
    assert.equal(
      await value(page, "Hand"),
      "RQYSW JVCSQ XGBDE",
      "no letter typed into Your result",
    );
  });

  test("Alt+P prints the worksheet", { timeout: TEST_DEADLINE }, async () => {
    const before = await page.evaluate(() => window.printed);
    await page.click("#Button1");
    await alt("P");
    await page.waitForFunction((n) => window.printed > n, { timeout: DEADLINE }, before);
  });

  test("Help does nothing, by Alt+H or by the mouse", { timeout: TEST_DEADLINE }, async () => {
    await page.click("#Button1");
    await expectValue(page, "Edit3", "RQYSW JVCSQ XGBDE");
    await page.focus("#Edit1");
    await alt("H");
    await settle(page);
    assert.equal(await focused(), "Edit1", "Alt+H moved no focus");
    await page.click("#Button3");
    await settle(page);
    assert.equal(await page.$eval("#Button3", (b) => b.disabled), true);
    assert.equal(await isOpen(), false);
    assert.deepEqual(
      [await value(page, "Edit1"), await value(page, "Edit2"), await value(page, "Edit3")],
      ["attack at dawn", "QWERTYUIOPASDFG", "RQYSW JVCSQ XGBDE"],
    );
  });
});

test(
  "a mnemonic pressed in the Key field is not typed there either",
  { timeout: TEST_DEADLINE },
  async () => {
    await fill();
    await page.focus("#Edit2");
    await alt("E");
    await expectValue(page, "Edit3", "RQYSW JVCSQ XGBDE");
    assert.equal(await value(page, "Edit2"), "QWERTYUIOPASDFG");
  },
);

test(
  "Tab runs through the window in its order, past the disabled Help, then below it",
  { timeout: TEST_DEADLINE },
  async () => {
    await fill();
    await page.focus("#Edit1");
    const order = ["Edit1"];
    for (let i = 0; i < 9; i++) {
      await page.keyboard.press("Tab");
      order.push(await focused());
    }
    assert.deepEqual(order, [
      "Edit1",
      "Edit2",
      "Button1",
      "Button2",
      "Edit3",
      "Button4",
      "Button5",
      "Hand",
      "Check",
      "Print",
    ]);
  },
);

test(
  "Enter in a field presses no button and leaves the page where it is",
  { timeout: TEST_DEADLINE },
  async () => {
    await fill();
    const url = page.url();
    for (const id of ["Edit1", "Edit2"]) {
      await page.focus(`#${id}`);
      await page.keyboard.press("Enter");
    }
    await settle(page);
    assert.equal(await value(page, "Edit3"), "");
    assert.equal(page.url(), url);
    assert.equal(await value(page, "Edit1"), "attack at dawn", "the page was not reloaded");
  },
);

test("Space and Enter on a focused button press it", { timeout: TEST_DEADLINE }, async () => {
  await fill();
  await page.focus("#Button1");
  await page.keyboard.press("Space");
  await expectValue(page, "Edit3", "RQYSW JVCSQ XGBDE");
  await page.focus("#Button5");
  await page.keyboard.press("Enter");
  await expectValue(page, "Edit1", "");
});
