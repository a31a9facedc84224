import { useState } from "react";
import { useTranslation } from "react-i18next";
import i18n from "../../i18n";
import { classNames, toast } from "../../ui";
import { useExportStore } from "../export/exportStore";
import { useImageStore } from "../image/imageStore";
import { logError } from "../log";
import { openImageInEditor } from "../openImage";
import { MAX_COMBINE_ITEMS, useCombineStore, type CombineLayout } from "./combineStore";
import { mergeScreenshots } from "./mergeScreenshots";

const LAYOUTS: Array<{ id: CombineLayout; key: string }> = [
  { id: "auto", key: "combineAuto" },
  { id: "horizontal", key: "combineRow" },
  { id: "vertical", key: "combineColumn" },
];
const title = "sidebar:combineScreenshots";
const t = (key: string, options?: Record<string, unknown>) => i18n.t(key, options ?? {});

/** Collects the editor's screenshot now, to merge several into one later. */
export function addCurrentScreenshot(): boolean {
  const { imageBytes, originalWidth, originalHeight } = useImageStore.getState();
  if (!imageBytes || !(originalWidth > 0) || !(originalHeight > 0)) {
    toast.error(t(title), t("sidebar:combineNoImage"));
    return false;
  }
  const id = useCombineStore.getState().addItem({ bytes: imageBytes, width: originalWidth, height: originalHeight });
  if (!id) {
    toast.error(t(title), t("sidebar:combineLimitReached"));
    return false;
  }
  toast.success(t(title), t("sidebar:combineAdded", { count: useCombineStore.getState().items.length }));
  return true;
}

/** Merges the collection and makes the result the editor's image. */
export async function combineScreenshots(): Promise<boolean> {
  const { items, layout } = useCombineStore.getState();
  if (items.length < 2) {
    toast.error(t(title), t("sidebar:combineNeedTwo"));
    return false;
  }
  try {
    const merged = await mergeScreenshots(items, { layout, gap: 24, background: "#ffffff" });
    openImageInEditor(merged.bytes, merged.width, merged.height);
    toast.success(t(title), t("sidebar:combineCreated", { count: items.length }));
    return true;
  } catch (error) {
    logError("ExportPanel:combineScreenshots", error);
    toast.error(t(title), t("sidebar:combineFailed"));
    return false;
  }
}

export function CombineSection() {
  const { t } = useTranslation("sidebar");
  const items = useCombineStore((s) => s.items);
  const layout = useCombineStore((s) => s.layout);
  const hasImage = useImageStore((s) => !!s.imageBytes && s.originalWidth > 0);
  const isExporting = useExportStore((s) => s.isExporting);
  const [merging, setMerging] = useState(false);
  const busy = isExporting || merging;
  const full = items.length >= MAX_COMBINE_ITEMS;
  const button = "flex-1 rounded-md px-2 py-1.5 text-xs font-medium transition-colors disabled:cursor-not-allowed disabled:opacity-50";

  return (
    <section data-testid="combine-section" className="flex flex-col gap-2">
      <h4 className="text-xs font-semibold uppercase text-gray-400">
        {t("combineScreenshots")} <span className="font-normal">{`${items.length}/${MAX_COMBINE_ITEMS}`}</span>
      </h4>
      <p className="text-xs text-gray-500">{t("combineHint")}</p>
      <div className="flex gap-1">
        {LAYOUTS.map((l) => (
          <button
            key={l.id}
            type="button"
            aria-pressed={layout === l.id}
            disabled={busy}
            onClick={() => useCombineStore.getState().setLayout(l.id)}
            className={classNames(button, layout === l.id ? "bg-blue-500 text-white" : "bg-white/5 text-gray-300 hover:bg-white/10")}
          >
            {t(l.key)}
          </button>
        ))}
      </div>
      {items.length === 0 ? (
        <p className="text-xs text-gray-500">{t("combineEmpty")}</p>
      ) : (
        <ul className="flex flex-col gap-1">
          {items.map((item) => (
            <li key={item.id} className="flex items-center gap-2 rounded bg-white/5 px-2 py-1 text-xs">
              <span className="flex-1 truncate">{item.label}</span>
              <span className="text-gray-500">{t("combineItemMeta", { width: item.width, height: item.height })}</span>
              <button type="button" className="text-gray-400 hover:text-white disabled:opacity-40" title={t("combineRemove")} aria-label={t("combineRemove")} disabled={busy} onClick={() => useCombineStore.getState().removeItem(item.id)}>
                {t("remove")}
              </button>
            </li>
          ))}
        </ul>
      )}
      <div className="flex gap-1">
        <button type="button" data-testid="combine-add" className={classNames(button, "bg-white/10 hover:bg-white/15")} disabled={!hasImage || full || busy} onClick={() => addCurrentScreenshot()}>
          {t("combineAddCurrent")}
        </button>
        <button
          type="button"
          data-testid="combine-create"
          className={classNames(button, "bg-blue-500 text-white hover:bg-blue-600")}
          disabled={items.length < 2 || busy}
          onClick={async () => {
            setMerging(true);
            try {
              await combineScreenshots();
            } finally {
              setMerging(false);
            }
          }}
        >
          {merging ? (
            <>
              <span aria-hidden className="mr-1 inline-block h-3 w-3 animate-spin rounded-full border-2 border-current border-t-transparent align-[-2px]" />
              {t("combineCreating")}
            </>
          ) : (
            t("combineCreate")
          )}
        </button>
      </div>
      {items.length > 0 && (
        <button type="button" className="self-start text-xs text-gray-400 hover:text-white disabled:opacity-40" disabled={busy} onClick={() => useCombineStore.getState().clearItems()}>
          {t("combineClear")}
        </button>
      )}
    </section>
  );
}
