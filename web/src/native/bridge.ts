// The global the shell injects into every page at document start.

export interface BridgeEvent<T = unknown> {
  event: string;
  payload: T;
  /** Label of the emitting window, or null when the core emitted. */
  source: string | null;
  id: number;
}

export type BridgeHandler = (event: BridgeEvent) => void;

export interface Bridge {
  readonly label: string;
  invoke(cmd: string, args?: unknown): Promise<unknown>;
  listen(event: string, handler: BridgeHandler): Promise<() => void>;
  once(event: string, handler: BridgeHandler): Promise<() => void>;
  unlisten(event: string, handler?: BridgeHandler): void;
  emit(event: string, payload?: unknown): Promise<void>;
  emitTo(label: string, event: string, payload?: unknown): Promise<void>;
}

declare global {
  interface Window {
    __QUORVANE__?: Bridge;
  }
}

export function hasBridge(): boolean {
  return typeof window !== "undefined" && typeof window.__QUORVANE__?.invoke === "function";
}

export function bridge(): Bridge {
  const b = typeof window !== "undefined" ? window.__QUORVANE__ : undefined;
  if (!b || typeof b.invoke !== "function") throw new Error("native bridge is not available");
  return b;
}
