/// <reference types="vitest/config" />
import { resolve } from "node:path";
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import { ocrEngineFiles } from "./scripts/ocrEngineFiles";

// One HTML entry per page. The kit gallery is a test fixture: it is only
// built when QUORVANE_GALLERY=1 (the screenshot script sets it), never into
// the shipped dist.
const pages = ["index", "overlay", "quick-markup", "countdown", "pin", "thumbnail", "scrolling-toolbar", "recording-toolbar", "recording-border", "translation-popup"];
const withGallery = process.env.QUORVANE_GALLERY === "1";

export default defineConfig({
  base: "./",
  // The recognition engine ships with the pages, not with the gallery fixture.
  plugins: [react(), ...(withGallery ? [] : [ocrEngineFiles()])],
  build: {
    outDir: withGallery ? "dist-gallery" : "dist",
    emptyOutDir: true,
    rollupOptions: {
      input: Object.fromEntries(
        [...pages, ...(withGallery ? ["gallery"] : [])].map((name) => [
          name,
          resolve(__dirname, `${name}.html`),
        ]),
      ),
    },
  },
  test: {
    environment: "jsdom",
    globals: true,
    setupFiles: ["./src/test/setup.tsx"],
    include: ["src/**/*.test.{ts,tsx}"],
    restoreMocks: true,
    // Generous: loading the whole catalogue on a busy machine takes seconds.
    testTimeout: 30_000,
  },
});
