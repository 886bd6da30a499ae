// What a screen reader is told, read from Chromium's accessibility tree: the fields' names and
// roles, Result read-only, the buttons named by their captions without the "&", the report a live
// region that speaks when it changes, the worksheet a table of rows with their headers, About a
// modal dialog named by its caption.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { DEADLINE, TEST_DEADLINE, launch } from "./lib/browser.js";
import { expectValue, routes } from "./lib/fields.js";

let session;
let page;
before(async () => {
  session = await launch();
  page = await session.open();
});
after(() => session?.close());

async function tree() {
  const root = await page.accessibility.snapshot({ interestingOnly: false });
  const all = [];
  const walk = (node) => {
    all.push(node);
    (node.children ?? []).forEach(walk);
  };
  walk(root);
  return all;
}
const find = (nodes, role, name) => nodes.filter((n) => n.role === role && n.name === name);

describe("the window", () => {
  test("the page is named as the window", { timeout: TEST_DEADLINE }, async () => {
    const [root] = await tree();
    assert.equal(root.name, "Drenvik");
    assert.equal(await page.evaluate(() => document.documentElement.lang), "en");
  });

  const fields = [
    ["Message", false],
    ["Key", false],
    ["Result", true],
    ["Your result", false],
  ];
  for (const [name, readonly] of fields) {
    test(
      `a single-line text field named "${name}"${readonly ? ", read-only" : ""}`,
      { timeout: TEST_DEADLINE },
      async () => {
        const found = find(await tree(), "textbox", name);
        assert.equal(found.length, 1, `one textbox named ${name}`);
        assert.equal(found[0].multiline ?? false, false);
        assert.equal(found[0].readonly ?? false, readonly);
      },
    );
  }

  const buttons = [
    ["Button1", "Encrypt", "E", false],
    ["Button2", "Decrypt", "D", false],
    ["Button3", "Help", "H", true],
    ["Button4", "About", "A", false],
    ["Button5", "Clear all", "C", false],
    ["Check", "Check", "k", false],
    ["Print", "Print worksheet", "P", false],
  ];
  for (const [id, name, letter, disabled] of buttons) {
    test(
      `the button "${name}", its ${letter} underlined${disabled ? ", disabled" : ""}`,
      { timeout: TEST_DEADLINE },
      async () => {
        const found = find(await tree(), "button", name);
        assert.equal(found.length, 1, `one button named ${name}`);
        assert.equal(found[0].disabled ?? false, disabled);
        // Shown as the caption with its "&" letter underlined, and only that letter.
        const underlined = await page.$eval(`#${id}`, (button) =>
          [...button.querySelectorAll("*")]
            .filter((e) => getComputedStyle(e).textDecorationLine.includes("underline"))
            .map((e) => e.textContent),
        );
        assert.deepEqual(underlined, [letter]);
        assert.equal(await page.$eval(`#${id}`, (b) => b.textContent), name);
      },
    );
  }

  test('the tree holds no caption with its "&"', { timeout: TEST_DEADLINE }, async () => {
    const names = (await tree()).map((n) => n.name ?? "").filter((n) => n.includes("&"));
    assert.deepEqual(names, []);
  });
});

// The report's node as assistive tools get it, with the properties the snapshot leaves out.
async function reportNode() {
  const cdp = await page.createCDPSession();
  const { root } = await cdp.send("DOM.getDocument");
  const { nodeId } = await cdp.send("DOM.querySelector", {
    nodeId: root.nodeId,
    selector: "#Report",
  });
  const { nodes } = await cdp.send("Accessibility.getPartialAXTree", {
    nodeId,
    fetchRelatives: false,
  });
  await cdp.detach();
  const node = nodes[0];
  const property = (name) => node.properties?.find((p) => p.name === name)?.value.value;
  return { role: node.role?.value, live: property("live"), atomic: property("atomic") };
}

test(
  "the worksheet is a table whose rows are named by their header cell",
  { timeout: TEST_DEADLINE },
  async () => {
    await routes.pasted(session, page, "Edit1", "attack at dawn");
    await routes.pasted(session, page, "Edit2", "QWERTYUIOPASDFG");
    await routes.pasted(session, page, "Hand", "RQYSW VCSQX GBDE");
    await page.click("#Button1");
    await expectValue(page, "Edit3", "RQYSW JVCSQ XGBDE");
    await page.click("#Check");
    await page.waitForFunction(() => document.getElementById("Report").textContent.trim() !== "", {
      timeout: DEADLINE,
    });
    const nodes = await tree();
    const tables = nodes.filter((n) => n.role === "table");
    assert.equal(tables.length, 1);
    assert.notEqual(tables[0].name, "", "the table is named by its caption");
    const headers = nodes.filter((n) => n.role === "rowheader").map((n) => n.name);
    for (const label of ["message", "key", "result", "you wrote"]) {
      assert.ok(headers.includes(label), `a row headed "${label}" in ${headers}`);
    }
    // Each row: its header, then one cell per position.
    const rows = nodes.filter((n) => n.role === "row");
    assert.ok(rows.length >= 8);
    for (const row of rows) {
      const [first, ...rest] = row.children ?? [];
      assert.equal(first?.role, "rowheader");
      assert.ok(
        rest.every((c) => c.role === "cell"),
        JSON.stringify(rest.map((c) => c.role)),
      );
    }
  },
);

// The report the test above had the page make: an empty region is left out of the tree.
test(
  "the report is a polite live region, so that each new report is read out",
  { timeout: TEST_DEADLINE },
  async () => {
    const status = (await tree()).filter((n) => n.role === "status");
    assert.equal(status.length, 1);
    const spoken = JSON.stringify(status[0]);
    assert.ok(spoken.includes("you left out J"), `the report in the live region: ${spoken}`);
    assert.deepEqual(await reportNode(), { role: "status", live: "polite", atomic: true });
  },
);

test("About is a modal dialog named by its caption", { timeout: TEST_DEADLINE }, async () => {
  await page.click("#Button4");
  await page.waitForFunction(() => document.getElementById("Form2").open, { timeout: DEADLINE });
  const dialogs = (await tree()).filter((n) => n.role === "dialog");
  assert.equal(dialogs.length, 1);
  assert.equal(dialogs[0].name, "About...");
  assert.equal(dialogs[0].modal, true);
  // Behind a modal dialog, the window is out of the tree.
  assert.deepEqual(find(await tree(), "button", "Encrypt"), []);
  assert.equal(find(await tree(), "button", "OK").length, 1);
  await page.click("#Form2Button1");
});
