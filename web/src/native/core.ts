// Commands and events: the pages' way to talk to the core and to each other.
import { bridge, type BridgeEvent } from "./bridge";

export type InvokeArgs = Record<string, unknown> | ArrayBuffer | Uint8Array;

/** Calls a core command; rejects with the command's error value as is. */
export function invoke<T = unknown>(cmd: string, args?: InvokeArgs): Promise<T> {
  try {
    return bridge().invoke(cmd, args ?? {}) as Promise<T>;
  } catch (e) {
    return Promise.reject(e instanceof Error ? e.message : String(e));
  }
}

/** Calls "plugin:<plugin>|<cmd>". */
export function invokePlugin<T = unknown>(plugin: string, cmd: string, args?: Record<string, unknown>): Promise<T> {
  return invoke<T>(`plugin:${plugin}|${cmd}`, args);
}

export type EventCallback<T> = (event: BridgeEvent<T>) => void;
export type UnlistenFn = () => void;

export function listen<T = unknown>(event: string, handler: EventCallback<T>): Promise<UnlistenFn> {
  return bridge().listen(event, handler as EventCallback<unknown>);
}

export function once<T = unknown>(event: string, handler: EventCallback<T>): Promise<UnlistenFn> {
  return bridge().once(event, handler as EventCallback<unknown>);
}

/** Removes the handler for event, or every handler of event when none is given. */
export function unlisten<T = unknown>(event: string, handler?: EventCallback<T>): void {
  bridge().unlisten(event, handler as EventCallback<unknown> | undefined);
}

/** Sends an event to every window's page and to the core's listeners. */
export function emit(event: string, payload?: unknown): Promise<void> {
  return bridge().emit(event, payload);
}

/** Sends an event to one window's page (and the core's listeners). */
export function emitTo(label: string, event: string, payload?: unknown): Promise<void> {
  return bridge().emitTo(label, event, payload);
}
