import type { Config } from "tailwindcss";

// The kit gallery is a test fixture: its utilities join the sheet only in the
// gallery build.
const gallery = process.env.QUORVANE_GALLERY === "1" ? ["./gallery.html"] : ["!./src/gallery/**"];

export default {
  content: ["./index.html", "./src/**/*.{ts,tsx}", ...gallery],
  // The page root toggles the class "dark" on <html>.
  darkMode: "class",
  theme: {
    extend: {
      // A spinner that turns in eight steps a second: the web view repaints it
      // eight times a second instead of every frame, which matters while a
      // long job such as text recognition shares the CPU with it.
      animation: { "spin-stepped": "spin 1s steps(8) infinite" },
    },
  },
  plugins: [],
} satisfies Config;
