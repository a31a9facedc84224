import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { Bridge } from "../native";
import {
  SUPPORT_TRACE_PENDING_KEY,
  flushSupportTraceQueue,
  recordSupportTrace,
  type PendingTraceEvent,
} from "./supportTrace";

function installBridge(invoke: Bridge["invoke"]) {
  const fn = vi.fn(invoke);
  window.__QUORVANE__ = {
    label: "main",
    invoke: fn,
    listen: vi.fn(() => Promise.resolve(() => {})),
    once: vi.fn(() => Promise.resolve(() => {})),
    unlisten: vi.fn(),
    emit: vi.fn(() => Promise.resolve()),
    emitTo: vi.fn(() => Promise.resolve()),
  };
  return fn;
}

function queue(): PendingTraceEvent[] {
  return JSON.parse(window.localStorage.getItem(SUPPORT_TRACE_PENDING_KEY) ?? "[]");
}

const settle = () => new Promise((r) => setTimeout(r, 0));

describe("support trace client", () => {
  beforeEach(() => window.localStorage.clear());
  afterEach(() => {
    delete window.__QUORVANE__;
  });

  it("sends the event with the page time as detail prefix and unqueues it once written", async () => {
    const invoke = installBridge(() => Promise.resolve("/log"));
    recordSupportTrace("app.ui.ready");
    recordSupportTrace("gif.toolbar.stop_clicked", "elapsed_ms=1200");
    expect(queue()).toHaveLength(2);
    await settle();
    const [first, second] = invoke.mock.calls.map((c) => c[1] as { event: string; detail: string });
    expect(first.event).toBe("app.ui.ready");
    expect(first.detail).toMatch(/^ui_timestamp=\d+$/);
    expect(second.detail).toMatch(/^ui_timestamp=\d+ elapsed_ms=1200$/);
    expect(queue()).toHaveLength(0);
  });

  it("keeps the newest 160 while every write fails and flushes them in order", async () => {
    installBridge(() => Promise.reject("Failed to open support trace: denied"));
    for (let i = 0; i < 200; i++) recordSupportTrace(`e.${i}`);
    await settle();
    const kept = queue();
    expect(kept).toHaveLength(160);
    expect(kept[0].event).toBe("e.40");
    expect(kept[159].event).toBe("e.199");

    const invoke = installBridge(() => Promise.resolve("/log"));
    await flushSupportTraceQueue();
    expect(invoke.mock.calls.map((c) => (c[1] as { event: string }).event)).toEqual(kept.map((r) => r.event));
    expect(queue()).toHaveLength(0);
  });

  it("treats an unreadable queue as empty", async () => {
    window.localStorage.setItem(SUPPORT_TRACE_PENDING_KEY, "{not json");
    installBridge(() => Promise.reject("down"));
    recordSupportTrace("x");
    await settle();
    expect(queue().map((r) => r.event)).toEqual(["x"]);

    // A queue that is no list, or holds entries of another shape, sends nothing of them.
    const invoke = installBridge(() => Promise.resolve("/log"));
    window.localStorage.setItem(SUPPORT_TRACE_PENDING_KEY, JSON.stringify({ a: 1 }));
    await flushSupportTraceQueue();
    expect(invoke).not.toHaveBeenCalled();
    const good: PendingTraceEvent = { id: "1-a", timestamp: 1, event: "kept" };
    window.localStorage.setItem(
      SUPPORT_TRACE_PENDING_KEY,
      JSON.stringify([{ id: 2, timestamp: 1, event: "bad id" }, { id: "3-b", event: "no time" }, good]),
    );
    await flushSupportTraceQueue();
    expect(invoke.mock.calls.map((c) => (c[1] as { event: string }).event)).toEqual(["kept"]);
    expect(queue()).toHaveLength(0);
  });
});
