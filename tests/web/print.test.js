// Print worksheet: the browser prints the working in large type, with empty rows to write the
// result in by hand. The button is pressed (the print dialog, which cannot open headless, counted
// instead), the page printed to PDF as that dialog would, and the PDF's text read back with
// pdftotext.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { DEADLINE, TEST_DEADLINE, launch } from "./lib/browser.js";
import { expectValue, routes } from "./lib/fields.js";

let session;
let page;
let dir;
before(async () => {
  dir = mkdtempSync(join(tmpdir(), "drenvik-print-"));
  session = await launch();
  page = await session.open();
  await page.evaluate(() => {
    window.printed = 0;
    window.print = () => {
      window.printed += 1;
    };
  });
  await routes.pasted(session, page, "Edit1", "attack at dawn");
  await routes.pasted(session, page, "Edit2", "QWERTYUIOPASDFG");
  await page.click("#Button1");
  await expectValue(page, "Edit3", "RQYSW JVCSQ XGBDE");
});
after(async () => {
  await session?.close();
  rmSync(dir, { recursive: true, force: true });
});

// The PDF's text, line by line as laid out, each line's words.
async function printed(name) {
  const before = await page.evaluate(() => window.printed);
  await page.click("#Print");
  await page.waitForFunction((n) => window.printed > n, { timeout: DEADLINE }, before);
  const pdf = await page.pdf({ format: "A4", timeout: DEADLINE });
  const file = join(dir, `${name}.pdf`);
  writeFileSync(file, pdf);
  const text = execFileSync("pdftotext", ["-layout", "-enc", "UTF-8", file, "-"], {
    encoding: "utf8",
  });
  return text.split("\n").map((line) => line.trim().split(/\s+/).filter(Boolean));
}

// The words of every printed line that starts with `label` (a label of one or two words), after it.
const rows = (lines, label) => {
  const words = label.split(" ");
  return lines
    .filter((line) => words.every((w, i) => line[i] === w))
    .map((line) => line.slice(words.length));
};

test(
  "the PDF holds the working: message and key with their values, empty result rows",
  { timeout: TEST_DEADLINE },
  async () => {
    const lines = await printed("encrypted");
    const letters = (label) => rows(lines, label).flat().join("");
    assert.equal(letters("message"), "ATTACKATDAWNXXX");
    assert.equal(letters("key"), "QWERTYUIOPASDFG");
    const values = rows(lines, "value")
      .filter((cells) => cells.length > 0)
      .flat()
      .join(" ");
    for (const row of [
      "1 20 20 1 3 11 1 20 4 1",
      "17 23 5 18 20 25 21 9 15 16",
      "23 14 24 24 24",
      "1 19 4 6 7",
    ]) {
      assert.ok(values.includes(row), `values ${row} in: ${values}`);
    }
    // One result row and its value row for each part, left empty to be worked by hand: the sheet
    // does not give the answer away.
    const results = rows(lines, "result");
    assert.ok(results.length >= 2, "a result row for each part");
    assert.deepEqual(results.flat(), []);
    assert.equal(lines.flat().join(" ").includes("RQYSW"), false, "the result printed nowhere");
  },
);

test(
  "after a check, the sheet prints the same, without what was written",
  { timeout: TEST_DEADLINE },
  async () => {
    const unchecked = await printed("before-check");
    await routes.pasted(session, page, "Hand", "RQYSW VCSQX GBDE");
    await page.click("#Check");
    await page.waitForFunction(() => document.getElementById("Report").textContent.trim() !== "", {
      timeout: DEADLINE,
    });
    assert.deepEqual(await printed("after-check"), unchecked);
  },
);

test(
  "the working prints in larger type than the screen shows it",
  { timeout: TEST_DEADLINE },
  async () => {
    const size = () =>
      page.$eval("#Worksheet td", (cell) => parseFloat(getComputedStyle(cell).fontSize));
    const screen = await size();
    await page.emulateMediaType("print");
    const print = await size();
    await page.emulateMediaType("screen");
    assert.ok(print > screen, `print ${print}px, screen ${screen}px`);
  },
);
