// The page in Debian's headless Chromium, against yardsticks measured in the same run:
//   from navigation to the page ready for input, against a bare page with one label opened the
//   same way (web_bare.html)                                              at most 1.5 times
//   Encrypt on a 1 MiB Message, against a desktop window's Encrypt on the same two fields,
//   drenvik::window::ButtonResult on their UTF-16 texts (drenvik_text_encrypt)  at most 2 times
//   and, for information, against the core's EncryptText alone on the same text
//   the page's size                                                        at most 200000 bytes
// Ratios of medians. Uses tests/web's puppeteer-core (npm ci there first).
//   node bench/web.mjs <drenvik.html> <drenvik_text_encrypt> [runs, default 21]
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { launch } from "../tests/web/lib/browser.js";

const [pagePath, native, runsArgument] = process.argv.slice(2);
if (!native) {
  process.stderr.write("usage: node bench/web.mjs <drenvik.html> <drenvik_text_encrypt> [runs]\n");
  process.exit(2);
}
const runs = Number(runsArgument ?? 21);
const page = pathToFileURL(pagePath).href;
const bare = new URL("web_bare.html", import.meta.url).href;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(2).padStart(9)} ms`;
// One figure as the other benches print theirs: what, the value against its yardstick, the ratio.
const figure = (what, value, against, verdict) =>
  console.log(`${what.padEnd(44)} ${value} against ${against}: ${verdict}`);
const report = (what, value, yardstick, target) => {
  const ratio = value / yardstick;
  const met = ratio <= target ? "met" : "MISSED";
  figure(
    what,
    ms(value),
    ms(yardstick),
    `${ratio.toFixed(3)} times (target at most ${target.toFixed(2)}) ${met}`,
  );
};

const session = await launch();
try {
  // Start-up: a new tab each time, the moment the page says it is ready taken inside it, from
  // the navigation's start, so that neither the protocol's round trips nor polling count.
  const readyAfter = async (url) => {
    const tab = await session.browser.newPage();
    await tab.evaluateOnNewDocument(() => {
      new MutationObserver(() => {
        if (document.documentElement?.dataset.ready === "yes") {
          window.readyAt ??= performance.now();
        }
      }).observe(document, { subtree: true, attributes: true, attributeFilter: ["data-ready"] });
    });
    await tab.goto(url, { waitUntil: "load" });
    await tab.waitForFunction(() => window.readyAt !== undefined, { timeout: 30_000 });
    const ms = await tab.evaluate(() => window.readyAt);
    await tab.close();
    return ms;
  };
  // The first opening of each fills the caches (the file, the compiled module); not counted.
  await readyAfter(page);
  await readyAfter(bare);
  const times = { page: [], bare: [] };
  for (let i = 0; i < runs; i++) {
    for (const which of i % 2 ? ["bare", "page"] : ["page", "bare"]) {
      times[which].push(await readyAfter(which === "page" ? page : bare));
    }
  }
  console.log(`The page in headless Chromium, medians of ${runs} runs each:`);
  report(
    "navigation to ready for input, against bare",
    median(times.page),
    median(times.bare),
    1.5,
  );

  // Encrypt on typed-looking text of 1 MiB (words of lower case, spaces, punctuation, the odd
  // number) with a key of letters as long, made the same each run.
  let seed = 0x2545f491;
  const random = (n) => {
    seed ^= seed << 13;
    seed ^= seed >>> 17;
    seed ^= seed << 5;
    return (seed >>> 0) % n;
  };
  const size = 1 << 20;
  const words = [];
  let length = 0;
  while (length < size) {
    let word = "";
    const letters = 2 + random(8);
    for (let i = 0; i < letters; i++) {
      word += random(12) === 0 ? String(random(10)) : String.fromCharCode(97 + random(26));
    }
    if (random(6) === 0) {
      word += ",.;:!?"[random(6)];
    }
    words.push(word);
    length += word.length + 1;
  }
  const message = words.join(" ").slice(0, size);
  let key = "";
  while (key.length < size + 5) {
    key += String.fromCharCode(65 + random(26));
  }
  const dir = mkdtempSync(join(tmpdir(), "drenvik-bench-"));
  let windowMicros;
  let coreMicros;
  try {
    writeFileSync(join(dir, "message"), message);
    writeFileSync(join(dir, "key"), key);
    const args = [join(dir, "message"), join(dir, "key"), String(runs * 2 + 1)];
    [windowMicros, coreMicros] = execFileSync(native, args, { encoding: "utf8" })
      .trim()
      .split("\n")
      .map(Number);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }

  // In the page: the fields filled from script (not counted), then the click on Encrypt timed
  // inside the page until its handler has put the result into Result; ten clicks a sample, as
  // one takes less than the clock's grain.
  const tab = await session.browser.newPage();
  await tab.goto(page, { waitUntil: "load" });
  await tab.waitForFunction(() => document.documentElement.dataset.ready === "yes", {
    timeout: 30_000,
  });
  const samples = await tab.evaluate(
    (m, k, n) => {
      const field = (id) => document.getElementById(id);
      field("Edit1").value = m;
      field("Edit2").value = k;
      const out = [];
      for (let i = 0; i <= n; i++) {
        const start = performance.now();
        for (let j = 0; j < 10; j++) {
          field("Button1").click();
        }
        const each = (performance.now() - start) / 10;
        if (field("Edit3").value.length === 0) {
          throw new Error("Encrypt left Result empty");
        }
        if (i > 0) {
          out.push(each);
        }
      }
      return out;
    },
    message,
    key,
    runs,
  );
  await tab.close();
  const encrypt = median(samples);
  report("Encrypt on 1 MiB, against the window's", encrypt, windowMicros / 1000, 2);
  const core = coreMicros / 1000;
  const information = `${(encrypt / core).toFixed(3)} times (information, no target)`;
  figure("  the same, against the core's EncryptText", ms(encrypt), ms(core), information);

  const bytes = statSync(pagePath).size;
  const limit = 200_000;
  const met = bytes <= limit ? "met" : "MISSED";
  const verdict = `${(bytes / limit).toFixed(3)} of the target (at most 1.00) ${met}`;
  figure("drenvik.html", `${String(bytes).padStart(9)} bytes`, `${limit} bytes`, verdict);
} finally {
  await session.close();
}
