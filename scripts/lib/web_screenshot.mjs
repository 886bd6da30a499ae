// The README's picture of the page: one example encrypted and a result worked by hand checked,
// in headless Chromium at the width of a desktop window, the light scheme.
//   node scripts/lib/web_screenshot.mjs <drenvik.html> <picture.png>
import { launch } from "../../tests/web/lib/browser.js";
import { expectValue, routes } from "../../tests/web/lib/fields.js";

const [page, picture] = process.argv.slice(2);
if (!picture) {
  process.stderr.write("usage: node scripts/lib/web_screenshot.mjs <drenvik.html> <picture.png>\n");
  process.exit(2);
}
process.env.DRENVIK_PAGE = page;
const session = await launch();
try {
  const tab = await session.open({ viewport: { width: 760, height: 600, deviceScaleFactor: 1 } });
  const cdp = await tab.createCDPSession();
  await cdp.send("Emulation.setEmulatedMedia", {
    media: "screen",
    features: [{ name: "prefers-color-scheme", value: "light" }],
  });
  await routes.typed(session, tab, "Edit1", "Meet me at the old mill");
  await routes.typed(session, tab, "Edit2", "XQPLMWOTRZKAHEVNBDUC");
  await tab.click("#Button1");
  await expectValue(tab, "Edit3", "KVUFZ BPNLH PPTII WNPSA");
  await routes.typed(session, tab, "Hand", "KVUFZ BPNHL PPTIJ WNPSA");
  await tab.click("#Check");
  await tab.waitForFunction(() => document.getElementById("Report").textContent.trim() !== "");
  // No caret blinking in the picture.
  await tab.evaluate(() => document.activeElement?.blur());
  // The window as tall as the page, so that no scroll bar takes up its width.
  const height = await tab.evaluate(() => document.documentElement.scrollHeight);
  await tab.setViewport({ width: 760, height, deviceScaleFactor: 1 });
  await tab.screenshot({ path: picture });
  console.log(`saved ${picture}`);
} finally {
  await session.close();
}
