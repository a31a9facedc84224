// Which sections of the edit panel are folded, kept across restarts.

export const EDIT_PANEL_SECTIONS_KEY = "quorvane-edit-panel-collapsed-sections";

export interface CollapsedSections {
  crop: boolean;
  background: boolean;
}

const DEFAULTS: CollapsedSections = { crop: false, background: false };

/** The stored flags; anything unreadable gives the defaults, field by field. */
export function readCollapsedSections(raw: string | null): CollapsedSections {
  if (raw === null) return { ...DEFAULTS };
  try {
    const v = JSON.parse(raw) as Partial<Record<keyof CollapsedSections, unknown>> | null;
    if (!v || typeof v !== "object") return { ...DEFAULTS };
    return {
      crop: typeof v.crop === "boolean" ? v.crop : DEFAULTS.crop,
      background: typeof v.background === "boolean" ? v.background : DEFAULTS.background,
    };
  } catch {
    return { ...DEFAULTS };
  }
}

export function loadCollapsedSections(): CollapsedSections {
  try {
    return readCollapsedSections(localStorage.getItem(EDIT_PANEL_SECTIONS_KEY));
  } catch {
    return { ...DEFAULTS };
  }
}

export function storeCollapsedSections(s: CollapsedSections): void {
  try {
    localStorage.setItem(EDIT_PANEL_SECTIONS_KEY, JSON.stringify(s));
  } catch {
    // not kept: the defaults come back next time
  }
}
