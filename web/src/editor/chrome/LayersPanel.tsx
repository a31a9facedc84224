// The layers panel's content: order buttons and one row per annotation, top-most first.
import { useTranslation } from "react-i18next";
import { layerColor, layerLabel } from "../../annotation-kit/model/layerLabel";
import { classNames } from "../../ui";
import { useAnnotationStore } from "../document/annotationStore";

const SMALL = "rounded px-1.5 py-0.5 text-xs hover:bg-black/5 disabled:opacity-30 dark:hover:bg-white/10";

export function LayersPanelContent() {
  const { t } = useTranslation("toolbar");
  const annotations = useAnnotationStore((s) => s.annotations);
  const selectedId = useAnnotationStore((s) => s.selectedId);
  const s = useAnnotationStore.getState;
  const valid = annotations.some((a) => a.id === selectedId);
  const last = annotations.length - 1;
  return (
    <div className="flex flex-col gap-2 text-sm" data-layers-panel="">
      <div className="flex gap-2">
        <button type="button" className={`${SMALL} border border-black/10`} disabled={!valid} onClick={() => selectedId && s().moveToFront(selectedId)}>
          {t("bringToFront")}
        </button>
        <button type="button" className={`${SMALL} border border-black/10`} disabled={!valid} onClick={() => selectedId && s().moveToBack(selectedId)}>
          {t("sendToBack")}
        </button>
      </div>
      {annotations.length === 0 && <div className="py-4 text-center text-xs text-gray-500">{t("noAnnotations")}</div>}
      <ul className="flex flex-col gap-0.5">
        {annotations
          .map((a, index) => ({ a, index }))
          .reverse()
          .map(({ a, index }) => (
            <li
              key={a.id}
              data-layer-row={a.id}
              aria-selected={a.id === selectedId}
              className={classNames(
                "flex cursor-pointer items-center gap-2 rounded-md px-2 py-1",
                a.id === selectedId ? "bg-sky-500/15" : "hover:bg-black/5 dark:hover:bg-white/5",
                a.visible === false && "opacity-60",
              )}
              onClick={() => s().setSelected(a.id)}
            >
              <button
                type="button"
                title={t("toggleVisibility")}
                aria-label={t("toggleVisibility")}
                aria-pressed={a.visible !== false}
                className={SMALL}
                onClick={(e) => {
                  e.stopPropagation();
                  s().toggleVisibility(a.id);
                }}
              >
                {a.visible === false ? "○" : "●"}
              </button>
              <span className="h-2.5 w-2.5 shrink-0 rounded-full" style={{ background: layerColor(a.type) }} />
              <span className="min-w-0 flex-1 truncate" data-layer-label="">
                {layerLabel(a, index)}
              </span>
              <button type="button" title={t("moveUp")} aria-label={t("moveUp")} className={SMALL} disabled={index === last} onClick={(e) => { e.stopPropagation(); s().moveUp(a.id); }}>
                ↑
              </button>
              <button type="button" title={t("moveDown")} aria-label={t("moveDown")} className={SMALL} disabled={index === 0} onClick={(e) => { e.stopPropagation(); s().moveDown(a.id); }}>
                ↓
              </button>
            </li>
          ))}
      </ul>
    </div>
  );
}
