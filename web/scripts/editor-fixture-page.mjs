#!/usr/bin/env node
// Builds one of the editor's test fixture pages (editor-stage, konva-reference,
// batch-render) as a single self-contained HTML file, loaded by the checks as a
// data: URL.
//
//   node scripts/editor-fixture-page.mjs <entry> <output.html>
import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import { buildSingleFilePage, webDir } from "./single-file-page.mjs";

const entry = process.argv[2];
const entries = ["editor-stage", "konva-reference", "batch-render"];
if (!entries.includes(entry ?? "")) {
  console.error(`usage: editor-fixture-page.mjs ${entries.join("|")} <output.html>`);
  process.exit(2);
}
const fallback = join(webDir, "dist-fixtures", `${entry}.html`);
if (!process.argv[3]) await mkdir(join(webDir, "dist-fixtures"), { recursive: true });
console.log(await buildSingleFilePage(entry, process.argv[3] ?? fallback));
