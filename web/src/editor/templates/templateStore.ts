// The user's saved looks, next to the built-in ones. Only the user's list is
// stored; each write that adds templates is read back so a full storage is
// reported instead of silently losing them after a restart.
import { create } from "zustand";
import { persist, type PersistStorage, type StorageValue } from "zustand/middleware";
import { isRecord } from "../../lib/safeStorage";
import { BUILT_IN_TEMPLATES } from "./builtInTemplates";
import { parseTemplateFile } from "./normalizeTemplate";
import { applyLook, currentBackground, currentExport, currentWatermark } from "./templateSettings";
import { newTemplateId, uniqueId } from "./templateIds";
import { TEMPLATES_KEY, TEMPLATES_VERSION, getStorageUsage, showStorageError, storedTemplatesContain } from "./templateStorage";
import { renderTemplateThumbnail } from "./templateThumbnail";
import type { Template, TemplateFile } from "./templateTypes";

export interface TemplateStoreState {
  userTemplates: Template[];
  builtInThumbnailsReady: boolean;
  initBuiltInThumbnails: () => Promise<void>;
  saveCurrentAsTemplate: (name: string) => Template;
  applyTemplate: (id: string) => boolean;
  deleteTemplate: (id: string) => boolean;
  renameTemplate: (id: string, name: string) => boolean;
  duplicateTemplate: (id: string) => Template | null;
  exportTemplates: () => TemplateFile;
  importTemplates: (data: unknown) => { imported: number; skipped: number };
  getStorageUsage: () => { usedBytes: number; usedKB: number };
  getAllTemplates: () => Template[];
  getTemplateById: (id: string) => Template | undefined;
}

type Persisted = { userTemplates: Template[] };

// Built-in previews are drawn once per page life and kept beside the fixed list.
const builtInThumbnails = new Map<string, string>();
let thumbnailRun: Promise<void> | null = null;

// The last failure of a write, picked up by the check that follows it.
let writeError: unknown = null;

const templateStorage: PersistStorage<Persisted> = {
  getItem: (name) => {
    try {
      const raw = localStorage.getItem(name);
      if (raw === null) return null;
      const value = JSON.parse(raw) as StorageValue<Persisted> | null;
      if (!value || typeof value !== "object") return null;
      const list = value.state && Array.isArray(value.state.userTemplates) ? value.state.userTemplates : [];
      return { state: { userTemplates: list }, version: typeof value.version === "number" ? value.version : 0 };
    } catch (error) {
      showStorageError(error);
      return null;
    }
  },
  setItem: (name, value) => {
    try {
      localStorage.setItem(name, JSON.stringify(value));
      writeError = null;
    } catch (error) {
      writeError = error;
    }
  },
  removeItem: (name) => {
    try {
      localStorage.removeItem(name);
    } catch {
      // nothing stored to remove
    }
  },
};

/** After a write that should hold these ids: report a failed or unverifiable one. */
function verifyWrite(ids: readonly string[]): void {
  const failure = writeError;
  writeError = null;
  if (failure !== null) return showStorageError(failure);
  if (!storedTemplatesContain(ids)) showStorageError(null);
}

// An entry a damaged record cannot apply is left out rather than breaking the library.
const isStoredTemplate = (t: unknown): t is Template =>
  isRecord(t) && typeof t.id === "string" && typeof t.name === "string" && isRecord(t.background) && isRecord(t.watermark) && isRecord(t.export);

const withBuiltInThumbnail = (t: Template): Template => ({ ...t, thumbnail: t.thumbnail ?? builtInThumbnails.get(t.id) ?? null });

export const useTemplateStore = create<TemplateStoreState>()(
  persist(
    (set, get) => ({
      userTemplates: [],
      builtInThumbnailsReady: false,

      initBuiltInThumbnails: () => {
        thumbnailRun ??= (async () => {
          for (const t of BUILT_IN_TEMPLATES) {
            if (!builtInThumbnails.has(t.id)) builtInThumbnails.set(t.id, renderTemplateThumbnail(t));
          }
          set({ builtInThumbnailsReady: true });
        })();
        return thumbnailRun;
      },

      saveCurrentAsTemplate: (name) => {
        const now = Date.now();
        const template: Template = {
          id: newTemplateId(),
          name: name.trim() || "Untitled Template",
          schemaVersion: 1,
          createdAt: now,
          updatedAt: now,
          isBuiltIn: false,
          thumbnail: null,
          background: currentBackground(),
          watermark: currentWatermark(),
          export: currentExport(),
        };
        template.thumbnail = renderTemplateThumbnail(template);
        set((s) => ({ userTemplates: [template, ...s.userTemplates] }));
        verifyWrite([template.id]);
        return template;
      },

      applyTemplate: (id) => {
        const t = get().getTemplateById(id);
        if (!t) return false;
        applyLook(t.background, t.watermark, t.export);
        return true;
      },

      deleteTemplate: (id) => {
        if (!get().userTemplates.some((t) => t.id === id)) return false;
        set((s) => ({ userTemplates: s.userTemplates.filter((t) => t.id !== id) }));
        return true;
      },

      renameTemplate: (id, name) => {
        const trimmed = name.trim();
        if (!trimmed || !get().userTemplates.some((t) => t.id === id)) return false;
        set((s) => ({ userTemplates: s.userTemplates.map((t) => (t.id === id ? { ...t, name: trimmed, updatedAt: Date.now() } : t)) }));
        return true;
      },

      duplicateTemplate: (id) => {
        const source = get().getTemplateById(id);
        if (!source) return null;
        const now = Date.now();
        const used = new Set(get().getAllTemplates().map((t) => t.id));
        const copy: Template = {
          ...structuredClone(source),
          id: uniqueId(`${source.id}-copy`, used),
          name: `${source.name} (Copy)`,
          isBuiltIn: false,
          createdAt: now,
          updatedAt: now,
        };
        set((s) => ({ userTemplates: [copy, ...s.userTemplates] }));
        verifyWrite([copy.id]);
        return copy;
      },

      exportTemplates: () => ({ schemaVersion: 1, exportedAt: Date.now(), templates: get().userTemplates }),

      importTemplates: (data) => {
        const now = Date.now();
        const file = parseTemplateFile(data, now);
        const names = new Set(get().userTemplates.map((t) => t.name.trim().toLowerCase()).filter((n) => n));
        const ids = new Set(get().getAllTemplates().map((t) => t.id));
        const collected: Template[] = [];
        let skipped = 0;
        for (const entry of file.templates) {
          const key = entry.name.trim().toLowerCase();
          if (key && names.has(key)) {
            skipped++;
            continue;
          }
          const id = uniqueId(entry.id, ids);
          ids.add(id);
          if (key) names.add(key);
          const template: Template = { ...entry, id, isBuiltIn: false, updatedAt: now };
          template.thumbnail ??= renderTemplateThumbnail(template);
          collected.push(template);
        }
        if (collected.length > 0) {
          set((s) => ({ userTemplates: [...collected, ...s.userTemplates] }));
          verifyWrite(collected.map((t) => t.id));
        }
        return { imported: collected.length, skipped };
      },

      getStorageUsage,
      getAllTemplates: () => [...BUILT_IN_TEMPLATES.map(withBuiltInThumbnail), ...get().userTemplates],
      getTemplateById: (id) => get().getAllTemplates().find((t) => t.id === id),
    }),
    {
      name: TEMPLATES_KEY,
      version: TEMPLATES_VERSION,
      storage: templateStorage,
      partialize: (s): Persisted => ({ userTemplates: s.userTemplates }),
      migrate: (stored) => stored as Persisted,
      merge: (stored, current) => {
        const list = (stored as Partial<Persisted> | undefined)?.userTemplates;
        return Array.isArray(list) ? { ...current, userTemplates: list.filter(isStoredTemplate) } : current;
      },
    },
  ),
);

/** Tests start each case from an empty library. */
export function resetTemplateStoreForTests(): void {
  builtInThumbnails.clear();
  thumbnailRun = null;
  writeError = null;
  useTemplateStore.setState({ userTemplates: [], builtInThumbnailsReady: false });
}
