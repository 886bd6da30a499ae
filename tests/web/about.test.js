// About is a modal dialog over the window: the window takes no input while it is open, Escape
// leaves it open as in the desktop windows, and OK (or Alt+O) closes it and gives the focus back.
import assert from "node:assert/strict";
import { after, afterEach, before, beforeEach, test } from "node:test";
import { DEADLINE, TEST_DEADLINE, launch, settle } from "./lib/browser.js";
import { chord, expectValue, typeInto, value } from "./lib/fields.js";

let session;
let page;
before(async () => {
  session = await launch();
});
after(() => session?.close());
beforeEach(async () => {
  page = await session.open();
  await typeInto(page, "Edit1", "attack at dawn");
  await typeInto(page, "Edit2", "QWERTYUIOPASDFG");
});
afterEach(() => page?.close());

const isOpen = () => page.$eval("#Form2", (dialog) => dialog.open);
const focused = () => page.evaluate(() => document.activeElement?.id ?? "");
const opened = () =>
  page.waitForFunction(() => document.getElementById("Form2").matches(":modal"), {
    timeout: DEADLINE,
  });
const closed = () =>
  page.waitForFunction(() => !document.getElementById("Form2").open, { timeout: DEADLINE });
const texts = () =>
  page.evaluate(() =>
    Object.fromEntries(
      [1, 2, 3, 4, 5, 6, 7].map((n) => [
        n,
        document.getElementById(`Form2Label${n}`).textContent.trim(),
      ]),
    ),
  );

test(
  "About opens a modal dialog with the texts of the About window",
  { timeout: TEST_DEADLINE },
  async () => {
    await page.click("#Button4");
    await opened();
    const label = await texts();
    assert.equal(label[1], "Drenvik 1.0");
    assert.equal(label[3], "Freeware");
    for (const n of [2, 4, 7]) {
      assert.notEqual(label[n], "", `Form2Label${n}`);
    }
    for (const n of [5, 6]) {
      assert.match(label[n], /^[a-z0-9.-]+@([a-z0-9-]+\.)*example\.(org|net)$/, `Form2Label${n}`);
    }
    assert.equal(
      await focused(),
      "Form2Button1",
      "OK has the focus, the only control that takes it",
    );
    // Tab may leave for the browser's own controls, never for the window behind.
    const behind = [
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
    ];
    for (let i = 0; i < 3; i++) {
      await page.keyboard.press("Tab");
      const id = await focused();
      assert.equal(behind.includes(id), false, `Tab number ${i + 1} reached ${id}`);
    }
  },
);

test("the window takes no input while About is open", { timeout: TEST_DEADLINE }, async () => {
  await page.click("#Button4");
  await opened();
  for (const letter of ["E", "D", "C", "K", "A"]) {
    await chord(page, "Alt", `Key${letter}`);
  }
  // A click on Clear all lands on the dialog's backdrop.
  const box = await (await page.$("#Button5")).boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  await page.keyboard.type("typed");
  await settle(page);
  assert.equal(await isOpen(), true);
  assert.deepEqual(
    [await value(page, "Edit1"), await value(page, "Edit2"), await value(page, "Edit3")],
    ["attack at dawn", "QWERTYUIOPASDFG", ""],
  );
});

test(
  "Escape leaves About open, however often it is pressed",
  { timeout: TEST_DEADLINE },
  async () => {
    await page.click("#Button4");
    await opened();
    // Chromium lets a page refuse a close request only once between two activations: the second
    // Escape in a row is the one that shows whether the page holds the dialog open.
    for (let i = 0; i < 3; i++) {
      await page.keyboard.press("Escape");
      await settle(page);
      assert.equal(await isOpen(), true, `after Escape number ${i + 1}`);
    }
  },
);

for (const [how, close] of [
  ["OK clicked", () => page.click("#Form2Button1")],
  ["Alt+O", () => chord(page, "Alt", "KeyO")],
  ["Space on OK", () => page.keyboard.press("Space")],
]) {
  test(
    `${how} closes About and gives the focus back, fields untouched`,
    { timeout: TEST_DEADLINE },
    async () => {
      await page.click("#Button4");
      await opened();
      await close();
      await closed();
      assert.equal(await focused(), "Button4");
      await page.focus("#Edit2");
      await chord(page, "Alt", "KeyA");
      await opened();
      await close();
      await closed();
      assert.equal(await focused(), "Edit2", "back where it was before Alt+A");
      await expectValue(page, "Edit1", "attack at dawn");
      await expectValue(page, "Edit2", "QWERTYUIOPASDFG");
    },
  );
}

test("About shows the same content each time it opens", { timeout: TEST_DEADLINE }, async () => {
  await page.click("#Button4");
  await opened();
  const first = await page.$eval("#Form2", (dialog) => dialog.innerHTML);
  for (let i = 0; i < 5; i++) {
    await page.click("#Form2Button1");
    await closed();
    await page.click("#Button4");
    await opened();
    assert.equal(await page.$eval("#Form2", (dialog) => dialog.innerHTML), first);
  }
  assert.equal(
    await page.$$eval("dialog", (all) => all.length),
    1,
    "the same dialog, not a new one",
  );
});
