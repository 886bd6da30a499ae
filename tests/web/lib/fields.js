// The ways text reaches a field, each as the browser delivers it from a person: keys, the
// clipboard, a drag and an input method. None of them sets a value from script.
import assert from "node:assert/strict";
import { DEADLINE } from "./browser.js";

export const value = (page, id) => page.$eval(`#${id}`, (element) => element.value);

// Waits until the field holds `expected`, then compares, so that a wrong value fails with both
// texts shown rather than with a timeout.
export async function expectValue(page, id, expected, message) {
  await page
    .waitForFunction(
      (i, e) => document.getElementById(i).value === e,
      { timeout: DEADLINE / 4 },
      id,
      expected,
    )
    .catch(() => {});
  assert.equal(await value(page, id), expected, message ?? id);
}

// The field focused with the caret at its end, as a click into its empty part leaves it.
export async function focusEnd(page, id) {
  await page.$eval(`#${id}`, (element) => {
    element.focus();
    const end = element.value.length;
    element.setSelectionRange(end, end);
  });
}

async function cdp(page) {
  page.__drenvikCdp ??= await page.createCDPSession();
  return page.__drenvikCdp;
}

const layoutKeys = /^[\x20-\x7e]$/;

// Typed key by key: ASCII through the keyboard layout, anything else as a key whose text it is
// (a layout with that character on a key, a compose sequence). Line feed and carriage return are
// the Enter key.
export async function typeInto(page, id, text) {
  await focusEnd(page, id);
  const session = await cdp(page);
  for (const ch of text) {
    if (layoutKeys.test(ch) || ch === "\n" || ch === "\r") {
      await page.keyboard.type(ch);
    } else {
      await session.send("Input.dispatchKeyEvent", {
        type: "keyDown",
        key: ch,
        text: ch,
        unmodifiedText: ch,
      });
      await session.send("Input.dispatchKeyEvent", { type: "keyUp", key: ch });
    }
  }
}

// Chromium's own shortcut keys, as a person presses them.
export async function chord(page, ...keys) {
  for (const key of keys) {
    await page.keyboard.down(key);
  }
  for (const key of [...keys].reverse()) {
    await page.keyboard.up(key);
  }
}

// Puts exactly `text` on the browser's clipboard: a copy in a page of its own hands the clipboard
// the text unchanged (a text field would have dropped its line breaks first).
export async function toClipboard(session, text) {
  const helper = await session.browser.newPage();
  try {
    await helper.evaluate((t) => {
      document.addEventListener("copy", (event) => {
        event.clipboardData.setData("text/plain", t);
        event.preventDefault();
        window.copied = true;
      });
    }, text);
    await chord(helper, "Control", "KeyC");
    await helper.waitForFunction(() => window.copied === true, { timeout: DEADLINE });
  } finally {
    await helper.close();
  }
}

// Pasted with Ctrl+V at the end of the field.
export async function pasteInto(session, page, id, text) {
  await toClipboard(session, text);
  await page.bringToFront();
  await focusEnd(page, id);
  await chord(page, "Control", "KeyV");
}

// Dragged from another program and dropped onto the field.
export async function dropInto(page, id, text) {
  const box = await (await page.$(`#${id}`)).boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  const data = { items: [{ mimeType: "text/plain", data: text }], dragOperationsMask: 1 };
  const session = await cdp(page);
  for (const type of ["dragEnter", "dragOver", "drop"]) {
    await session.send("Input.dispatchDragEvent", { type, x, y, data });
  }
}

// Composed in an input method, then committed.
export async function composeInto(page, id, text) {
  await focusEnd(page, id);
  const session = await cdp(page);
  await session.send("Input.imeSetComposition", {
    text,
    selectionStart: text.length,
    selectionEnd: text.length,
  });
  await session.send("Input.insertText", { text });
}

export const routes = {
  typed: (session, page, id, text) => typeInto(page, id, text),
  pasted: (session, page, id, text) => pasteInto(session, page, id, text),
  dropped: (session, page, id, text) => dropInto(page, id, text),
  composed: (session, page, id, text) => composeInto(page, id, text),
};

// Empties the page's fields as a person would, with Clear all, and checks that it did.
export async function clearAll(page) {
  await page.click("#Button5");
  for (const id of ["Edit1", "Edit2", "Edit3"]) {
    await expectValue(page, id, "");
  }
}
