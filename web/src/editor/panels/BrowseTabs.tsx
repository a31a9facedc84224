import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { readTextKey, writeKey } from "../../lib/safeStorage";
import { relativeTime } from "./relativeTime";
import { useDebouncedText } from "./useDebouncedText";

export type PrimaryTab = "favorites" | "recent" | "browse";

export function usePrimaryTab(key: string): [PrimaryTab, (t: PrimaryTab) => void] {
  const [tab, setTab] = useState<PrimaryTab>(() => {
    const stored = readTextKey(key);
    return stored === "favorites" || stored === "recent" ? stored : "browse";
  });
  return [tab, (t) => {
    writeKey(key, t);
    setTab(t);
  }];
}

export function SearchField({ value, onCommit, placeholder }: { value: string; onCommit: (q: string) => void; placeholder: string }) {
  const { t } = useTranslation("sidebar");
  const [text, setText] = useDebouncedText(value, onCommit);
  return (
    <div className="relative">
      <input
        type="search"
        value={text}
        placeholder={placeholder}
        onChange={(e) => setText(e.target.value)}
        className="w-full rounded-md border border-black/10 bg-transparent px-2 py-1 text-sm dark:border-white/10"
      />
      {text && (
        <button type="button" aria-label={t("clearSearch")} className="absolute right-1 top-1 px-1 text-xs" onClick={() => { setText(""); onCommit(""); }}>
          ×
        </button>
      )}
    </div>
  );
}

export function PrimaryTabs({ tab, onTab }: { tab: PrimaryTab; onTab: (t: PrimaryTab) => void }) {
  const { t } = useTranslation("sidebar");
  const labels: Record<PrimaryTab, string> = { favorites: t("favoritesShort"), recent: t("recent"), browse: t("browse") };
  return (
    <div className="flex gap-1 text-xs" role="tablist">
      {(Object.keys(labels) as PrimaryTab[]).map((k) => (
        <button key={k} type="button" role="tab" aria-selected={tab === k} className={`rounded px-2 py-1 ${tab === k ? "bg-black/10 dark:bg-white/15" : ""}`} onClick={() => onTab(k)}>
          {labels[k]}
        </button>
      ))}
    </div>
  );
}

export function Chips({ items, value, onPick }: { items: { id: string; label: ReactNode }[]; value: string; onPick: (id: string) => void }) {
  return (
    <div className="flex flex-wrap gap-1">
      {items.map((c) => (
        <button key={c.id} type="button" aria-pressed={value === c.id} className={`rounded-full border px-2 py-0.5 text-xs ${value === c.id ? "border-sky-500 bg-sky-500/10" : "border-black/10 dark:border-white/10"}`} onClick={() => onPick(c.id)}>
          {c.label}
        </button>
      ))}
    </div>
  );
}

export function HeartButton({ on, onToggle }: { on: boolean; onToggle: () => void }) {
  const { t } = useTranslation("sidebar");
  return (
    <button
      type="button"
      aria-label={on ? t("removeFromFavorites") : t("addToFavorites")}
      aria-pressed={on}
      className="absolute right-0.5 top-0.5 rounded-full bg-black/40 px-1 text-[10px] leading-4 text-white"
      onClick={(e) => {
        e.stopPropagation();
        onToggle();
      }}
    >
      {on ? "♥" : "♡"}
    </button>
  );
}

export function RelativeTimeLabel({ timestamp }: { timestamp: number }) {
  const { t } = useTranslation("sidebar");
  const r = relativeTime(timestamp);
  return <span className="text-[10px] opacity-60">{t(`relativeTime.${r.key}`, { count: r.count })}</span>;
}

export function EmptyNote({ title, hint }: { title: string; hint?: string }) {
  return (
    <div className="py-4 text-center text-xs opacity-70">
      <div>{title}</div>
      {hint && <div className="mt-1">{hint}</div>}
    </div>
  );
}
