// The update state of the main page: one check at a time, the offered
// update, the download's progress and the last error, shared by the update
// dialog, the schedule and the tray's forced check.
import { create, type StoreApi, type UseBoundStore } from "zustand";
import i18n from "../i18n";
import { errorText } from "../native";
import { nativeUpdaterClient, type UpdateHandle, type UpdaterClient } from "./updaterClient";

export interface UpdateFields {
  checking: boolean;
  updateAvailable: boolean;
  update: UpdateHandle | null;
  downloading: boolean;
  progress: number;
  error: string | null;
  dismissed: boolean;
}

/** What one check came to, for callers that must tell a failure from "none". */
export interface CheckOutcome {
  update: UpdateHandle | null;
  /** The failure's text when the check failed; null otherwise (also when one was already running). */
  failure: string | null;
}

export interface UpdateActions {
  checkForUpdate: () => Promise<UpdateHandle | null>;
  forceCheckForUpdate: () => Promise<UpdateHandle | null>;
  /** forceCheckForUpdate, with the failure kept apart from "no update". */
  forceCheck: () => Promise<CheckOutcome>;
  installUpdate: () => Promise<void>;
  dismissUpdate: () => void;
  clearError: () => void;
}

export type UpdateState = UpdateFields & UpdateActions;

const logError = (message: string, data: unknown) => console.error(`[Updater] ${message}`, data);

/** An error object's message, a non-empty text as is, else the fallback. */
function causeOf(error: unknown, fallback: string): string {
  if (error instanceof Error) return error.message || fallback;
  const text = typeof error === "string" ? error : errorText(error);
  return text.trim() ? text : fallback;
}

export function createUpdateStore(client: UpdaterClient = nativeUpdaterClient): UseBoundStore<StoreApi<UpdateState>> {
  let inFlight = false;

  return create<UpdateState>()((set, get) => {
    const runCheck = async (): Promise<CheckOutcome> => {
      if (inFlight) return { update: null, failure: null };
      inFlight = true;
      set({ checking: true, error: null });
      try {
        const answer = await client.check();
        const found = answer != null && !get().dismissed;
        set({ checking: false, updateAvailable: found, update: found ? answer : null });
        return { update: answer ?? null, failure: null };
      } catch (e) {
        logError("Update check failed", { stage: "check", error: e });
        const failure = causeOf(e, i18n.t("messages:updateCheckFailed"));
        set({ checking: false, error: failure });
        return { update: null, failure };
      } finally {
        inFlight = false;
      }
    };

    return {
      checking: false,
      updateAvailable: false,
      update: null,
      downloading: false,
      progress: 0,
      error: null,
      dismissed: false,
      checkForUpdate: async () => (await runCheck()).update,
      forceCheckForUpdate: async () => {
        set({ dismissed: false });
        return (await runCheck()).update;
      },
      forceCheck: async () => {
        set({ dismissed: false });
        return runCheck();
      },
      installUpdate: async () => {
        const update = get().update;
        if (!update) return;
        set({ downloading: true, progress: 0, error: null });
        let downloaded = 0;
        let total = 0;
        try {
          await client.downloadAndInstall(update, (e) => {
            if (e.event === "Started") {
              total = e.data?.contentLength ?? 0;
            } else if (e.event === "Progress") {
              downloaded += e.data.chunkLength;
              set({ progress: total > 0 ? Math.round((downloaded / total) * 100) : 0 });
            } else if (e.event === "Finished") {
              set({ progress: 100 });
            }
          });
          await client.requestRestart();
        } catch (e) {
          logError("Update installation failed", { stage: "install", error: e });
          set({
            downloading: false,
            error: `${i18n.t("messages:updateInstallFailed")}: ${causeOf(e, "")}`,
          });
        }
      },
      dismissUpdate: () => set({ dismissed: true, updateAvailable: false, update: null }),
      clearError: () => set({ error: null }),
    };
  });
}

export const useUpdateStore = createUpdateStore();
