// What the built drenvik-cli says for one line, the words the page must show: its --check report
// and its --show-work sheet, parsed into rows of cells. DRENVIK_CLI names the program; without it
// the cases that need it are skipped, and say so.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export const companion = process.env.DRENVIK_CLI || null;

// The companion's output for `message` with `key` and, when given, `hand` as the user's result.
function run(operation, message, key, hand, options) {
  const dir = mkdtempSync(join(tmpdir(), "drenvik-cli-"));
  try {
    writeFileSync(join(dir, "key"), `${key}\n`);
    const args = [operation, "--key-file", join(dir, "key"), "--quiet", ...options];
    if (hand !== undefined) {
      writeFileSync(join(dir, "hand"), `${hand}\n`);
      args.push("--check", join(dir, "hand"));
    }
    try {
      return execFileSync(companion, args, {
        input: `${message}\n`,
        encoding: "utf8",
        timeout: 20_000,
      });
    } catch (error) {
      // A line that does not agree exits 3, with the report written all the same.
      if (error.status === 3) {
        return error.stdout;
      }
      throw error;
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The report of one line as the page words it: the line is the user's result, not line 1, and a
// sentence the companion wraps to fit 80 columns (going on indented by four) is one line, which
// the page's own width wraps.
export function report(operation, message, key, hand) {
  return run(operation, message, key, hand, [])
    .replace(/^line 1: /, "Your result: ")
    .replace(/\n {4}(?=\S)/g, " ")
    .trimEnd();
}

// The sheet's rows, each [label, ...cells] over every block. A cell is the token whose extent
// reaches the column of its position's letter (values end there, letters start there), a letter
// too many shares the cell of the one it follows, and a mark stands under its own cell. Each block
// starts with a row labelled as the first.
export function sheet(operation, message, key, hand) {
  const text = run(operation, message, key, hand, ["--show-work"]);
  const lines = text.split("\n").filter((l) => l.trim() !== "");
  const end = lines.findIndex((l) => l.startsWith("line 1:"));
  const sums = end < 0 ? lines : lines.slice(0, end);
  const first = sums[0].split(/\s{2,}/)[0];
  const rows = [];
  let r = 0;
  let columns;
  let cellsFrom;
  for (const line of sums) {
    if (line === first || line.startsWith(`${first} `)) {
      // Labels end at least three columns before the first cell's letter, a value at most one.
      columns = [...line.matchAll(/\S+/g)].slice(1).map((m) => m.index);
      cellsFrom = columns.length > 0 ? columns[0] - 2 : line.length;
      r = 0;
    }
    const cells = Array(columns.length).fill("");
    for (const m of line.slice(cellsFrom).matchAll(/\S+/g)) {
      const last = cellsFrom + m.index + m[0].length - 1;
      let k = columns.length - 1;
      while (k > 0 && columns[k] > last) {
        k -= 1;
      }
      cells[k] += m[0];
    }
    rows[r] ??= [line.slice(0, cellsFrom).trim()];
    rows[r].push(...cells);
    r += 1;
  }
  // A row with nothing in it shows "." in each cell, so that the text has no empty line; a table
  // has no such need.
  return rows.map(([label, ...cells]) => [
    label,
    ...(cells.every((c) => c === "." || c === "") ? cells.map(() => "") : cells),
  ]);
}
