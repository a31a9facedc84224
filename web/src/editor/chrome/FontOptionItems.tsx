import { FONT_OPTIONS } from "./textOptions";

/** The font list's entries, each drawn in its own font. */
export function FontOptionItems() {
  return (
    <>
      {FONT_OPTIONS.map((f) => (
        <option key={f.id} value={f.id} style={{ fontFamily: f.value }}>
          {f.label}
        </option>
      ))}
    </>
  );
}
