// Makes the one-file page: the template with its style sheet, its script and the module inlined
// (as base64), and a Content-Security-Policy that allows that script and that style by their hashes, the
// module's compilation, and nothing else: nothing to fetch, connect to, submit or frame.
//   node build_page.mjs <page.html> <page.css> <page.js> <module.wasm> <out.html>
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync } from "node:fs";
import process from "node:process";

// The page is one file to carry on a stick or send by mail; past this it is no longer small.
const LIMIT = 200_000;

const [templatePath, stylePath, scriptPath, modulePath, outPath] = process.argv.slice(2);
const fail = (why) => {
  process.stderr.write(`build_page: ${why}\n`);
  process.exit(1);
};
if (!outPath) {
  fail("usage: build_page.mjs <page.html> <page.css> <page.js> <module.wasm> <out.html>");
}

const template = readFileSync(templatePath, "utf8");
const style = readFileSync(stylePath, "utf8");
const script = readFileSync(scriptPath, "utf8")
  .split("@MODULE@")
  .join(readFileSync(modulePath).toString("base64"));
if (/<\/style/i.test(style) || /<\/script|<!--/i.test(script)) {
  fail("the style or the script would end its element early");
}

const hash = (text) => `'sha256-${createHash("sha256").update(text, "utf8").digest("base64")}'`;
const policy = [
  "default-src 'none'",
  `script-src ${hash(script)} 'wasm-unsafe-eval'`,
  `style-src ${hash(style)}`,
  "base-uri 'none'",
  "form-action 'none'",
].join("; ");

const fill = (text, name, value) => {
  const parts = text.split(`@${name}@`);
  if (parts.length !== 2) {
    fail(`the template must hold @${name}@ once`);
  }
  return parts.join(value);
};
let page = fill(template, "POLICY", policy);
page = fill(page, "STYLE", style);
page = fill(page, "SCRIPT", script);

const size = Buffer.byteLength(page, "utf8");
if (size > LIMIT) {
  fail(`the page is ${size} bytes, more than its ${LIMIT}`);
}
writeFileSync(outPath, page);
