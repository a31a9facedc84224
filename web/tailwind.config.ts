import type { Config } from "tailwindcss";

export default {
  content: ["./index.html", "./gallery.html", "./src/**/*.{ts,tsx}"],
  // The page root toggles the class "dark" on <html>.
  darkMode: "class",
  theme: { extend: {} },
  plugins: [],
} satisfies Config;
