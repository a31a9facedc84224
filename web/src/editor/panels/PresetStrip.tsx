import { useBackgroundStore } from "../background/backgroundStore";
import { BEAUTIFY_PRESETS, presetMatches, presetSwatchStyle } from "../presets/beautifyPresets";
import { useImageStore } from "../image/imageStore";

/** One swatch per beautify preset; the one matching the current look is outlined. */
export function PresetStrip() {
  const settings = useBackgroundStore();
  return (
    <div className="flex gap-2 overflow-x-auto pb-1" data-preset-strip="">
      {BEAUTIFY_PRESETS.map((p) => {
        const active = presetMatches(p, settings);
        return (
          <button
            key={p.id}
            type="button"
            title={p.name}
            aria-pressed={active}
            data-preset={p.id}
            className={`h-10 w-14 shrink-0 rounded-md border border-black/10 ${active ? "outline outline-2 outline-offset-1 outline-sky-500" : ""}`}
            style={presetSwatchStyle(p)}
            onClick={() => {
              settings.applyPreset(p);
              useImageStore.getState().fitToView();
            }}
          />
        );
      })}
    </div>
  );
}
