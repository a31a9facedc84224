// A scriptable stand-in for the core's bridge: records every command and
// event, answers commands from per-command handlers, and lets a test fire
// native events at the page.
import type { Bridge, BridgeHandler } from "../native/bridge";

export type CommandHandler = (args: Record<string, unknown>) => unknown;

export interface MockBridge {
  bridge: Bridge;
  /** Every command in call order, window operations as "plugin:window|<op>". */
  calls: Array<[string, Record<string, unknown>]>;
  names(): string[];
  argsOf(cmd: string): Record<string, unknown> | undefined;
  on(cmd: string, handler: CommandHandler): void;
  fire(event: string, payload?: unknown): void;
  emitted: Array<[string, unknown]>;
  listening(event: string): boolean;
}

export function installMockBridge(label = "main"): MockBridge {
  const handlers = new Map<string, CommandHandler>();
  const listeners = new Map<string, Set<BridgeHandler>>();
  const calls: MockBridge["calls"] = [];
  const emitted: MockBridge["emitted"] = [];
  let id = 0;

  const add = (event: string, handler: BridgeHandler) => {
    if (!listeners.has(event)) listeners.set(event, new Set());
    listeners.get(event)!.add(handler);
    return () => listeners.get(event)?.delete(handler);
  };

  const fire = (event: string, payload?: unknown) => {
    for (const h of [...(listeners.get(event) ?? [])]) h({ event, payload, source: null, id: ++id });
  };

  const bridge: Bridge = {
    label,
    invoke: (cmd, args) => {
      const a = (args ?? {}) as Record<string, unknown>;
      calls.push([cmd, a]);
      const handler = handlers.get(cmd);
      try {
        return Promise.resolve(handler ? handler(a) : null);
      } catch (e) {
        return Promise.reject(e);
      }
    },
    listen: (event, handler) => Promise.resolve(add(event, handler)),
    once: (event, handler) => {
      const off = add(event, (e) => {
        off();
        handler(e);
      });
      return Promise.resolve(off);
    },
    unlisten: (event, handler) => {
      if (handler) listeners.get(event)?.delete(handler);
      else listeners.delete(event);
    },
    emit: (event, payload) => {
      emitted.push([event, payload]);
      fire(event, payload);
      return Promise.resolve();
    },
    emitTo: (_label, event, payload) => {
      emitted.push([event, payload]);
      return Promise.resolve();
    },
  };
  window.__QUORVANE__ = bridge;

  return {
    bridge,
    calls,
    emitted,
    names: () => calls.map(([c]) => c),
    argsOf: (cmd) => calls.find(([c]) => c === cmd)?.[1],
    on: (cmd, handler) => void handlers.set(cmd, handler),
    fire,
    listening: (event) => (listeners.get(event)?.size ?? 0) > 0,
  };
}

/** A rejection value the way the core sends a coordinator error. */
export function coded(code: string, fields: Record<string, unknown> = {}): { code: string } {
  return { code, ...fields };
}
