import type { Config } from "tailwindcss";

// The kit gallery is a test fixture: its utilities join the sheet only in the
// gallery build.
const gallery = process.env.QUORVANE_GALLERY === "1" ? ["./gallery.html"] : ["!./src/gallery/**"];

export default {
  content: ["./index.html", "./src/**/*.{ts,tsx}", ...gallery],
  // The page root toggles the class "dark" on <html>.
  darkMode: "class",
  theme: { extend: {} },
  plugins: [],
} satisfies Config;
