// The self-update plugin as the page calls it. Download progress comes back
// on a channel of its own: an event name made for this one call, heard by
// this window only.
import { invoke, invokePlugin, listen } from "../native";

export interface UpdateHandle {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string;
  rawJson: unknown;
}

export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

export interface UpdaterClient {
  check(): Promise<UpdateHandle | null>;
  downloadAndInstall(update: UpdateHandle, onEvent: (e: DownloadEvent) => void): Promise<void>;
  requestRestart(): Promise<void>;
}

let channelCount = 0;

function newChannelName(): string {
  channelCount += 1;
  return `updater-download-${Date.now().toString(36)}-${channelCount}`;
}

export const nativeUpdaterClient: UpdaterClient = {
  check: async () => (await invokePlugin<UpdateHandle | null>("updater", "check")) ?? null,
  downloadAndInstall: async (update, onEvent) => {
    const channel = newChannelName();
    const stop = await listen<DownloadEvent>(channel, (e) => onEvent(e.payload));
    try {
      await invokePlugin("updater", "download_and_install", { rid: update.rid, onEvent: channel });
    } finally {
      stop();
    }
  },
  requestRestart: () => invoke<void>("request_restart"),
};
