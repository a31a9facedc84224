// Builds one HTML entry of the pages as a single self-contained file (scripts
// and styles inline), for web views that show only the application's own
// origin and so cannot fetch it from a test server.
import { writeFile } from "node:fs/promises";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const webDir = resolve(fileURLToPath(import.meta.url), "../..");

export async function buildSingleFilePage(entry, out) {
  const { build } = await import("vite");
  const { default: react } = await import("@vitejs/plugin-react");
  const result = await build({
    root: webDir,
    configFile: false, // the project config lists every page; here only this entry is wanted
    plugins: [react()],
    base: "./",
    logLevel: "warn",
    build: {
      write: false,
      cssCodeSplit: false,
      assetsInlineLimit: Number.MAX_SAFE_INTEGER,
      rollupOptions: {
        input: { [entry]: join(webDir, `${entry}.html`) },
        output: { inlineDynamicImports: true },
      },
    },
  });
  const files = (Array.isArray(result) ? result : [result]).flatMap((r) => r.output);
  const text = (f) => (f.type === "chunk" ? f.code : typeof f.source === "string" ? f.source : Buffer.from(f.source).toString());
  const html = files.find((f) => f.fileName.endsWith(`${entry}.html`));
  const js = files.filter((f) => f.type === "chunk").map(text).join("\n");
  const css = files.filter((f) => f.fileName.endsWith(".css")).map(text).join("\n");
  // "</script" inside the bundle would end the inline element early.
  const inlineJs = js.replace(/<\/script/gi, "<\\/script");
  const page = text(html)
    .replace(/<script[^>]*src="[^"]*"[^>]*><\/script>/g, "")
    .replace(/<link[^>]*rel="stylesheet"[^>]*>/g, "")
    .replace("</head>", () => `<style>${css}</style></head>`)
    .replace("</body>", () => `<script type="module">${inlineJs}</script></body>`);
  await writeFile(resolve(out), page);
  return resolve(out);
}
