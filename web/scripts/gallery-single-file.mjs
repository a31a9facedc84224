#!/usr/bin/env node
// Builds the kit gallery as one self-contained HTML file.
//
//   node scripts/gallery-single-file.mjs <output.html>
import { join } from "node:path";
import { buildSingleFilePage, webDir } from "./single-file-page.mjs";

process.env.QUORVANE_GALLERY = "1";
console.log(await buildSingleFilePage("gallery", process.argv[2] ?? join(webDir, "dist-gallery", "gallery-single.html")));
