// Check and the worksheet, on a table of cases: the report word for word as drenvik-cli --check
// words it for the same line (its "line 1" being the page's "Your result"), and the worksheet
// cell for cell as --show-work lays it out, read from the table as a screen reader reads it.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { DEADLINE, TEST_DEADLINE, launch, settle } from "./lib/browser.js";
import { companion, report, sheet } from "./lib/companion.js";
import { clearAll, expectValue, routes } from "./lib/fields.js";

const key = "QWERTYUIOPASDFG";
const long = "QWERTYUIOPASDFGHJKLZXCVBNMQWERTYUIOPASDFGHJKLZXCVBNMQWERTYUIOP";

// [what, button pressed before Check (none: Encrypt is assumed), Message, Key, Your result]
const cases = [
  ["agrees", "Button1", "attack at dawn", key, "RQYSW JVCSQ XGBDE"],
  ["case and spaces do not matter", "Button1", "attack at dawn", key, "rqy swjvc sqxgb de"],
  ["a wrong letter with its hint", "Button1", "hold the line", key, "YLQVN HZUXD FQBDE"],
  ["a letter left out", "Button1", "attack at dawn", key, "RQYSW VCSQX GBDE"],
  ["a letter too many", "Button1", "attack at dawn", key, "RQYSWW JVCSQ XGBDE"],
  [
    "two neighbours swapped and a wrong letter",
    "Button1",
    "attack at dawn",
    key,
    "RQYSW JVSCQ XGBDF",
  ],
  ["the padding left out", "Button1", "attack at dawn", key, "RQYSW JVCSQ XG"],
  ["non-letters named once", "Button1", "attack at dawn", key, "RQYSW-JVCSQ XGBDE!"],
  ["letters too many before any", "Button1", "   ", key, "ABC"],
  ["nothing written", "Button1", "attack at dawn", key, ""],
  ["a decryption checked", "Button2", "RQYSW JVCSQ XGBDE", key, "ATTACKATDAWNXXY"],
  ["non-letters in the message", "Button1", "h\u00E9llo w\u00F6rld", key, "YQDIV AAT"],
  ["Encrypt before any button", null, "attack at dawn", key, "RQYSW JVCSQ XGBEE"],
  [
    "too far to explain",
    "Button1",
    "the quick brown fox jumps over the lazy dog and then it runs far away",
    long,
    "AAAAA AAAAA AAAAA AAAAA AAAAA AAAAA AAAAA AAAAA AAAAA AAAAA AAAAA",
  ],
];

// The companion's documented examples, checked even where the companion is not at hand.
const documented = new Map([
  ["agrees", "Your result: agrees"],
  [
    "a wrong letter with its hint",
    "Your result: 1 slip\n" +
      "  group 2, letter 1: you wrote H, it is G: H (8) + Y (25) = 33 - 26 = 7 = G (one too many)",
  ],
  [
    "a letter left out",
    "Your result: 1 slip\n  group 2, letter 1: you left out J: K (11) + Y (25) = 36 - 26 = 10 = J",
  ],
]);

let session;
let page;
before(async () => {
  session = await launch();
  page = await session.open();
});
after(() => session?.close());

// As shown: one line of the report a line on the screen, however the page breaks it into elements.
const shownReport = () => page.$eval("#Report", (r) => r.innerText.replace(/\n+/g, "\n").trimEnd());

// The worksheet's rows by their part, each [label, ...cells] over every part of the table; the
// empty rows left for writing in are not the working.
const shownSheet = () =>
  page.$eval("#Worksheet", (table) => {
    const rows = new Map();
    for (const part of table.tBodies) {
      for (const tr of part.rows) {
        if (tr.classList.contains("blank")) {
          continue;
        }
        const [label, ...cells] = [...tr.cells].map((c) => c.textContent.trim());
        const row = rows.get(tr.className) ?? [label];
        row.push(...cells);
        rows.set(tr.className, row);
      }
    }
    return [...rows.values()];
  });

// Row for row and cell for cell; the page names the value rows, the companion leaves them unnamed.
// A sheet without a single position may show no rows at all.
function assertSheet(shown, expected) {
  if (expected.every((row) => row.length === 1)) {
    assert.deepEqual(
      shown.flatMap(([, ...cells]) => cells),
      [],
      "no cells without positions",
    );
    return;
  }
  assert.equal(shown.length, expected.length, JSON.stringify(shown));
  shown.forEach(([label, ...cells], r) => {
    const [expectedLabel, ...expectedCells] = expected[r];
    if (expectedLabel !== "") {
      assert.equal(label, expectedLabel, `row ${r}`);
    }
    assert.deepEqual(cells, expectedCells, `row ${r} (${label})`);
  });
}

async function checkCase(button, message, k, hand) {
  await clearAll(page);
  await routes.pasted(session, page, "Edit1", message);
  await routes.pasted(session, page, "Edit2", k);
  if (hand !== "") {
    await routes.pasted(session, page, "Hand", hand);
  }
  await expectValue(page, "Hand", hand);
  if (button) {
    await page.click(`#${button}`);
  }
  await page.click("#Check");
  await page.waitForFunction(() => document.getElementById("Report").textContent.trim() !== "", {
    timeout: DEADLINE,
  });
}

describe("Check", () => {
  for (const [what, button, message, k, hand] of cases) {
    const operation = button === "Button2" ? "decrypt" : "encrypt";
    test(
      what,
      {
        timeout: TEST_DEADLINE,
        skip: !companion && !documented.has(what) && "DRENVIK_CLI is not set",
      },
      async () => {
        await checkCase(button, message, k, hand);
        const expected = companion ? report(operation, message, k, hand) : documented.get(what);
        assert.equal(await shownReport(), expected);
        if (documented.has(what)) {
          assert.equal(expected, documented.get(what), "the companion as documented");
        }
        if (!companion) {
          return;
        }
        // Cell for cell, with the slips marked under the letters they concern.
        assertSheet(await shownSheet(), sheet(operation, message, k, hand));
      },
    );
  }
});

test(
  "the worksheet of the operation last run follows Encrypt and Decrypt",
  { timeout: TEST_DEADLINE, skip: !companion && "DRENVIK_CLI is not set" },
  async () => {
    await clearAll(page);
    await routes.pasted(session, page, "Edit1", "attack at dawn");
    await routes.pasted(session, page, "Edit2", key);
    await page.click("#Button1");
    await expectValue(page, "Edit3", "RQYSW JVCSQ XGBDE");
    assertSheet(await shownSheet(), sheet("encrypt", "attack at dawn", key));
    await page.click("#Button2");
    await page
      .waitForFunction(() => document.getElementById("Edit3").value === "JWOIILFKOKVU", {
        timeout: DEADLINE,
      })
      .catch(() => {});
    assertSheet(await shownSheet(), sheet("decrypt", "attack at dawn", key));
  },
);

test("Check with Message or Key empty does nothing", { timeout: TEST_DEADLINE }, async () => {
  for (const [message, k] of [
    ["", key],
    ["attack at dawn", ""],
  ]) {
    await clearAll(page);
    if (message) {
      await routes.pasted(session, page, "Edit1", message);
    }
    if (k) {
      await routes.pasted(session, page, "Edit2", k);
    }
    await routes.pasted(session, page, "Hand", "RQYSW JVCSQ XGBDE");
    await page.click("#Check");
    await settle(page);
    assert.equal(await shownReport(), "");
  }
});

test(
  "the report is a live region and the worksheet a table read row by row",
  { timeout: TEST_DEADLINE },
  async () => {
    await checkCase("Button1", "attack at dawn", key, "RQYSW VCSQX GBDE");
    const roles = await page.evaluate(() => {
      const r = document.getElementById("Report");
      const t = document.getElementById("Worksheet");
      return {
        live:
          r.getAttribute("aria-live") ?? (r.getAttribute("role") === "status" ? "polite" : null),
        headers: [...t.querySelectorAll("tbody tr")].every(
          (tr) => tr.cells[0].tagName === "TH" && tr.cells[0].scope === "row",
        ),
        caption: t.caption?.textContent.trim() ?? "",
      };
    });
    assert.equal(roles.live, "polite");
    assert.equal(roles.headers, true, "each row starts with its header cell");
    assert.notEqual(roles.caption, "", "the table has a caption");
  },
);

test(
  "Check works on the current Message and Key with the operation last run",
  { timeout: TEST_DEADLINE, skip: !companion && "DRENVIK_CLI is not set" },
  async () => {
    await clearAll(page);
    await routes.pasted(session, page, "Edit1", "RQYSW JVCSQ XGBDE");
    await routes.pasted(session, page, "Edit2", key);
    await page.click("#Button2");
    await expectValue(page, "Edit3", "ATTACKATDAWNXXX");
    // Message changed after Decrypt, and not run again: the check decrypts the new text.
    await routes.pasted(session, page, "Edit1", "A");
    await routes.pasted(session, page, "Hand", "ATTACKATDAWNXX");
    await page.click("#Check");
    await page.waitForFunction(() => document.getElementById("Report").textContent.trim() !== "", {
      timeout: DEADLINE,
    });
    assert.equal(
      await shownReport(),
      report("decrypt", "RQYSW JVCSQ XGBDEA", key, "ATTACKATDAWNXX"),
    );
    assertSheet(await shownSheet(), sheet("decrypt", "RQYSW JVCSQ XGBDEA", key, "ATTACKATDAWNXX"));
  },
);

test(
  "a long text shows the first 500 positions of its worksheet, and says so",
  { timeout: TEST_DEADLINE, skip: !companion && "DRENVIK_CLI is not set" },
  async () => {
    const message = "attack at dawn ".repeat(50);
    const longKey = "QWERTYUIOPASDFGHJKLZXCVBNM".repeat(30);
    await clearAll(page);
    await routes.pasted(session, page, "Edit1", message);
    await routes.pasted(session, page, "Edit2", longKey);
    await page.click("#Button1");
    await page.waitForFunction(() => document.getElementById("Edit3").value !== "", {
      timeout: DEADLINE,
    });
    const full = sheet("encrypt", message, longKey);
    assert.ok(full[0].length - 1 > 500, "the text is longer than the sheet shows");
    assertSheet(
      await shownSheet(),
      full.map((row) => row.slice(0, 501)),
    );
    assert.notEqual(await page.$eval("#SheetNote", (note) => note.textContent.trim()), "");
  },
);
