// Everywhere: a phone's width and a narrower one without sideways scrolling, 200 % zoom, the
// system's dark and light schemes and forced colours, each with the window, the report and the
// worksheet shown; and pictures of the page at desktop and phone width, to be looked at, in
// screenshots/ beside the page (or DRENVIK_SHOTS).
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { DEADLINE, TEST_DEADLINE, launch, pagePath } from "./lib/browser.js";
import { routes } from "./lib/fields.js";

const shots = process.env.DRENVIK_SHOTS || join(dirname(pagePath()), "screenshots");

const viewports = {
  desktop: { width: 1024, height: 768, deviceScaleFactor: 1 },
  phone: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  // A window 1280 pixels wide at 200 %, and the narrowest a page is asked to reflow to.
  "zoom 200 %": { width: 640, height: 400, deviceScaleFactor: 2 },
  "320 px": { width: 320, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
};

const controls = [
  "Label1",
  "Edit1",
  "Label2",
  "Edit2",
  "Button1",
  "Button2",
  "Label3",
  "Edit3",
  "Button3",
  "Button4",
  "Button5",
  "HandLabel",
  "Hand",
  "Check",
  "Report",
  "Worksheet",
  "Print",
];

let session;
before(async () => {
  session = await launch();
});
after(() => session?.close());

// A page with the window filled, a long result, a report with a long line and the worksheet.
async function worked(viewport) {
  const page = await session.open({ viewport });
  await routes.pasted(session, page, "Edit1", "the quick brown fox jumps over the lazy dog");
  await routes.pasted(
    session,
    page,
    "Edit2",
    "QWERTYUIOPASDFGHJKLZXCVBNMQWERTYUIOPASDFGHJKLZXCVBNM",
  );
  await routes.pasted(session, page, "Hand", "JDIHY LOTAQ MHZRT QCSXE OZBXT FWEO");
  await page.click("#Button1");
  await page.waitForFunction(() => document.getElementById("Edit3").value !== "", {
    timeout: DEADLINE,
  });
  await page.click("#Check");
  await page.waitForFunction(() => document.getElementById("Report").textContent.trim() !== "", {
    timeout: DEADLINE,
  });
  return page;
}

// What sticks out sideways: the page itself, or any control or worksheet cell past its right edge.
const overflow = (page) =>
  page.evaluate((ids) => {
    const width = document.documentElement.clientWidth;
    const out = [];
    if (document.documentElement.scrollWidth > width) {
      out.push(`page ${document.documentElement.scrollWidth} > ${width}`);
    }
    const elements = [
      ...ids.map((id) => document.getElementById(id)),
      ...document.querySelectorAll("#Worksheet th, #Worksheet td"),
    ];
    for (const element of elements) {
      const box = element.getBoundingClientRect();
      if (box.width > 0 && (box.left < 0 || box.right > width + 0.5)) {
        out.push(`${element.id || element.textContent} ${box.left}..${box.right}`);
      }
      // Captions and the report wrap or fit: nothing cut off inside its box.
      if (
        !(element instanceof HTMLInputElement) &&
        element.scrollWidth > element.clientWidth + 1 &&
        element.clientWidth > 0
      ) {
        out.push(
          `${element.id || element.textContent} cut: ${element.scrollWidth} > ${element.clientWidth}`,
        );
      }
    }
    return out;
  }, controls);

describe("widths", () => {
  for (const [name, viewport] of Object.entries(viewports)) {
    test(`${name}: nothing sticks out sideways`, { timeout: TEST_DEADLINE }, async () => {
      const page = await worked(viewport);
      try {
        mkdirSync(shots, { recursive: true });
        await page.screenshot({
          path: join(shots, `${name.replace(/\W+/g, "-").replace(/-$/, "")}.png`),
          fullPage: true,
        });
        assert.deepEqual(await overflow(page), []);
        // Fields wide enough to read a group or two, buttons big enough to touch.
        const sizes = await page.$$eval(
          "#Edit1, #Edit2, #Edit3, #Hand, button:not([id^=Form2])",
          (all) =>
            all.map((e) => [
              e.id,
              e.getBoundingClientRect().width,
              e.getBoundingClientRect().height,
            ]),
        );
        for (const [id, width, height] of sizes) {
          assert.ok(height >= 20, `${id} ${height} px high`);
          if (id.startsWith("Edit") || id === "Hand") {
            assert.ok(width >= 200, `${id} ${width} px wide`);
          }
        }
      } finally {
        await page.close();
      }
    });
  }
});

// The colours a person sees: a colour in any CSS notation as red, green and blue, through a canvas.
const contrasts = (page) =>
  page.evaluate(
    (ids) => {
      const canvas = document.createElement("canvas");
      canvas.width = canvas.height = 1;
      const context = canvas.getContext("2d", { willReadFrequently: true });
      const rgba = (color) => {
        context.clearRect(0, 0, 1, 1);
        context.fillStyle = "#000";
        context.fillStyle = color;
        context.fillRect(0, 0, 1, 1);
        return [...context.getImageData(0, 0, 1, 1).data];
      };
      const luminance = ([r, g, b]) => {
        const channel = (c) => ((c /= 255) <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
        return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
      };
      // The first background behind an element that is not transparent; the canvas's at the end.
      const background = (element) => {
        for (let e = element; e; e = e.parentElement) {
          const color = rgba(getComputedStyle(e).backgroundColor);
          if (color[3] > 0) {
            return color;
          }
        }
        return rgba("Canvas");
      };
      const ratio = (a, b) => {
        const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
        return (hi + 0.05) / (lo + 0.05);
      };
      const page = background(document.body);
      return {
        forced: matchMedia("(forced-colors: active)").matches,
        dark: matchMedia("(prefers-color-scheme: dark)").matches,
        pageLuminance: luminance(page),
        text: ids.map((id) => {
          const element = document.getElementById(id);
          const style = getComputedStyle(element);
          return {
            id,
            ratio: ratio(rgba(style.color), background(element)),
            border: element.matches("input, button")
              ? `${style.borderTopStyle} ${style.borderTopWidth}`
              : "",
          };
        }),
      };
    },
    [
      "Label1",
      "Edit1",
      "Label2",
      "Edit2",
      "Button1",
      "Button2",
      "Label3",
      "Edit3",
      "Button4",
      "Button5",
      "HandLabel",
      "Hand",
      "Check",
      "Report",
      "Print",
    ],
  );

describe("colours", () => {
  const schemes = [
    ["light", [{ name: "prefers-color-scheme", value: "light" }], (l) => l > 0.7],
    ["dark", [{ name: "prefers-color-scheme", value: "dark" }], (l) => l < 0.1],
    ["forced colours", [{ name: "forced-colors", value: "active" }], () => true],
    [
      "forced colours, dark",
      [
        { name: "forced-colors", value: "active" },
        { name: "prefers-color-scheme", value: "dark" },
      ],
      () => true,
    ],
  ];
  for (const [name, features, pageShade] of schemes) {
    test(
      `${name}: the page follows, every text readable, every field and button outlined`,
      { timeout: TEST_DEADLINE },
      async () => {
        const page = await worked(viewports.desktop);
        try {
          // Through the protocol: puppeteer's own call knows no forced-colors.
          const cdp = await page.createCDPSession();
          await cdp.send("Emulation.setEmulatedMedia", { media: "", features });
          mkdirSync(shots, { recursive: true });
          await page.screenshot({
            path: join(shots, `colours-${name.replace(/\W+/g, "-").replace(/-$/, "")}.png`),
            fullPage: true,
          });
          const seen = await contrasts(page);
          assert.equal(seen.forced, name.startsWith("forced"));
          assert.ok(pageShade(seen.pageLuminance), `page luminance ${seen.pageLuminance}`);
          for (const { id, ratio, border } of seen.text) {
            assert.ok(ratio >= 4.5, `${id}: contrast ${ratio.toFixed(2)}`);
            if (border) {
              assert.doesNotMatch(border, /^(none|hidden)|\s0px$/, `${id}: border ${border}`);
            }
          }
          // The focus shows on every control reached with the keyboard.
          await page.focus("#Edit1");
          for (let i = 0; i < 9; i++) {
            const ring = await page.evaluate(() => {
              const e = document.activeElement;
              const s = getComputedStyle(e);
              return { id: e.id, outline: `${s.outlineStyle} ${s.outlineWidth}` };
            });
            assert.doesNotMatch(
              ring.outline,
              /^none|\s0px$/,
              `${ring.id} focused: outline ${ring.outline}`,
            );
            await page.keyboard.press("Tab");
          }
        } finally {
          await page.close();
        }
      },
    );
  }
});
