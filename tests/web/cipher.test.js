// Encrypt and Decrypt on text as a person enters it, typed and pasted, against the results the
// core's own tests and the companion's examples give for the same text.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { TEST_DEADLINE, launch, settle } from "./lib/browser.js";
import { clearAll, expectValue, routes, typeInto, value } from "./lib/fields.js";

const attackKey = "QWERTYUIOPASDFG";

// [what it shows, button, Message, Key, Result]
const cases = [
  ["letters", "Button1", "HWR", "AFH", "ICZYD"],
  ["lower case", "Button1", "hello", "abcde", "IGOPT"],
  ["spaces in the message", "Button1", "attack at dawn", attackKey, "RQYSW JVCSQ XGBDE"],
  ["spaces in the key", "Button1", "attack at dawn", "lemon lemon lemon", "MYGPQ WFGSO ISKML"],
  [
    "group spaces decrypted, padding kept",
    "Button2",
    "RQYSW JVCSQ XGBDE",
    attackKey,
    "ATTACKATDAWNXXX",
  ],
  ["a digit takes its key letter", "Button1", "A1C", "ABCDE", "BFBC"],
  ["é is one position", "Button1", "éA", "ABCDE", "CABC"],
  ["ß is one position, not SS", "Button1", "aßb", "BCDEFGH", "CFCD"],
  ["an emoji is one position, not two", "Button1", "a\u{1F600}b", "BCDEFGH", "CFCD"],
  ["an emoji takes the key letter at its place", "Button1", "a\u{1F600}t", "QWERT", "RYPR"],
  // Any character outside ASCII is one non-letter, as é and ß above are.
  ["a CJK character is one position", "Button1", "a\u4E2Db", "BCDEFGH", "CFCD"],
  ["an emoji in the key", "Button1", "HELLO", "AB\u{1F600}DE", "IGPT"],
  ["a one-letter key pads to two", "Button1", "HELLO", "K", "SP"],
  ["a two-letter key pads to four", "Button1", "HELLO", "KE", "SJWQ"],
  ["a short key decrypts as far as it reaches", "Button2", "HELLO", "K", "WT"],
  ["a message of spaces counts as filled and gives nothing", "Button1", "   ", "ABC", ""],
  ["a key of spaces gives nothing", "Button2", "HELLO", "   ", ""],
];

let session;
let page;
before(async () => {
  session = await launch();
  page = await session.open();
});
after(() => session?.close());

for (const route of ["typed", "pasted"]) {
  describe(`text ${route}`, () => {
    for (const [what, button, message, key, result] of cases) {
      test(what, { timeout: TEST_DEADLINE }, async () => {
        await clearAll(page);
        await routes[route](session, page, "Edit1", message);
        await routes[route](session, page, "Edit2", key);
        await expectValue(page, "Edit1", message);
        await expectValue(page, "Edit2", key);
        await page.click(`#${button}`);
        await expectValue(page, "Edit3", result);
        // The fields keep their text, so the same key can be used again at once.
        assert.equal(await value(page, "Edit1"), message);
        assert.equal(await value(page, "Edit2"), key);
      });
    }
  });
}

// A tab moves the focus when typed, so it only arrives pasted.
test(
  "a tab and a no-break space are positions like any other",
  { timeout: TEST_DEADLINE },
  async () => {
    await clearAll(page);
    await routes.pasted(session, page, "Edit1", "a\tb\u00A0c");
    await routes.pasted(session, page, "Edit2", "BCDEFGH");
    await page.click("#Button1");
    await expectValue(page, "Edit3", "CFI");
  },
);

describe("an empty Message or Key makes the buttons do nothing", () => {
  const rows = [
    ["Message empty", "", attackKey],
    ["Key empty", "attack at dawn", ""],
    ["both empty", "", ""],
  ];
  for (const [what, message, key] of rows) {
    for (const button of ["Button1", "Button2"]) {
      test(`${what}, ${button}`, { timeout: TEST_DEADLINE }, async () => {
        await clearAll(page);
        await typeInto(page, "Edit1", "hello");
        await typeInto(page, "Edit2", "abcde");
        await page.click("#Button1");
        await expectValue(page, "Edit3", "IGOPT");
        await clearField(page, "Edit1");
        await clearField(page, "Edit2");
        await typeInto(page, "Edit1", message);
        await typeInto(page, "Edit2", key);
        await page.click(`#${button}`);
        await settle(page);
        assert.equal(await value(page, "Edit3"), "IGOPT", "Result keeps what it held");
        assert.equal(await value(page, "Edit1"), message);
        assert.equal(await value(page, "Edit2"), key);
      });
    }
  }
});

// Emptied with the keyboard, as a person does: select all, delete.
async function clearField(page, id) {
  await page.focus(`#${id}`);
  await page.keyboard.down("Control");
  await page.keyboard.press("KeyA");
  await page.keyboard.up("Control");
  await page.keyboard.press("Backspace");
  await expectValue(page, id, "");
}

test(
  "Result is read-only and can be selected and copied from",
  { timeout: TEST_DEADLINE },
  async () => {
    await clearAll(page);
    await typeInto(page, "Edit1", "hello");
    await typeInto(page, "Edit2", "abcde");
    await page.click("#Button1");
    await expectValue(page, "Edit3", "IGOPT");
    assert.equal(await page.$eval("#Edit3", (e) => e.readOnly), true);
    await typeInto(page, "Edit3", "x\u00E9");
    await page.keyboard.press("Backspace");
    await page.keyboard.press("Delete");
    await routes.pasted(session, page, "Edit3", "PASTED");
    await routes.dropped(session, page, "Edit3", "DROPPED");
    await routes.composed(session, page, "Edit3", "IME");
    await settle(page);
    assert.equal(await value(page, "Edit3"), "IGOPT");
    // Selected whole and copied, it pastes as it stands.
    await page.focus("#Edit3");
    await page.keyboard.down("Control");
    await page.keyboard.press("KeyA");
    await page.keyboard.press("KeyC");
    await page.keyboard.up("Control");
    assert.deepEqual(await page.$eval("#Edit3", (e) => [e.selectionStart, e.selectionEnd]), [
      0,
      "IGOPT".length,
    ]);
    await clearField(page, "Edit1");
    await page.keyboard.down("Control");
    await page.keyboard.press("KeyV");
    await page.keyboard.up("Control");
    await expectValue(page, "Edit1", "IGOPT");
  },
);
