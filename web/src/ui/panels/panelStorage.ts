// Where each floating panel was left, kept in local storage by panel id. A
// panel's memory is a convenience: storage that cannot be read or written must
// never stop a panel from opening, so such failures count as "nothing kept".

export interface PanelPoint {
  x: number;
  y: number;
}

export const PANEL_POSITIONS_KEY = "quorvane-panel-positions";
export const PANEL_PINS_KEY = "quorvane-panel-pins";
export const PANEL_MINIMIZED_KEY = "quorvane-panel-minimized";

function readObject(key: string): Record<string, unknown> {
  try {
    const raw = localStorage.getItem(key);
    if (!raw) return {};
    const parsed: unknown = JSON.parse(raw);
    return parsed && typeof parsed === "object" && !Array.isArray(parsed) ? (parsed as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

function writeObject(key: string, value: Record<string, unknown>): void {
  try {
    localStorage.setItem(key, JSON.stringify(value));
  } catch {
    // ignored: the panel keeps working with its in-memory state
  }
}

function writeEntry(key: string, panelId: string, value: unknown): void {
  const all = readObject(key);
  all[panelId] = value;
  writeObject(key, all);
}

/** The stored position, or null; a damaged entry is dropped so it cannot misplace the panel again. */
export function readPanelPosition(panelId: string): PanelPoint | null {
  const all = readObject(PANEL_POSITIONS_KEY);
  if (!(panelId in all)) return null;
  const entry = all[panelId] as Partial<PanelPoint> | null;
  if (entry && Number.isFinite(entry.x) && Number.isFinite(entry.y)) {
    return { x: entry.x as number, y: entry.y as number };
  }
  delete all[panelId];
  writeObject(PANEL_POSITIONS_KEY, all);
  return null;
}

export function writePanelPosition(panelId: string, position: PanelPoint): void {
  writeEntry(PANEL_POSITIONS_KEY, panelId, { x: position.x, y: position.y });
}

function readFlag(key: string, panelId: string): boolean {
  return readObject(key)[panelId] === true;
}

export const readPanelPinned = (panelId: string) => readFlag(PANEL_PINS_KEY, panelId);
export const writePanelPinned = (panelId: string, pinned: boolean) => writeEntry(PANEL_PINS_KEY, panelId, pinned);
export const readPanelMinimized = (panelId: string) => readFlag(PANEL_MINIMIZED_KEY, panelId);
export const writePanelMinimized = (panelId: string, minimized: boolean) =>
  writeEntry(PANEL_MINIMIZED_KEY, panelId, minimized);
