// The pages' side of the support-trace log. Each event is queued in local
// storage first and removed only after the core wrote it, so an event
// survives a failed call and is sent again by the next flush.
import { invoke } from "../native";

export const SUPPORT_TRACE_PENDING_KEY = "quorvane-support-trace-pending-v1";
export const SUPPORT_TRACE_MAX_PENDING = 160;

export interface PendingTraceEvent {
  id: string;
  timestamp: number;
  event: string;
  detail?: string;
}

function isPendingTraceEvent(value: unknown): value is PendingTraceEvent {
  if (typeof value !== "object" || value === null) return false;
  const r = value as Record<string, unknown>;
  return (
    typeof r.id === "string" &&
    typeof r.timestamp === "number" &&
    typeof r.event === "string" &&
    (r.detail === undefined || typeof r.detail === "string")
  );
}

function readQueue(): PendingTraceEvent[] {
  try {
    const raw = window.localStorage.getItem(SUPPORT_TRACE_PENDING_KEY);
    if (!raw) return [];
    const parsed: unknown = JSON.parse(raw);
    return Array.isArray(parsed) ? parsed.filter(isPendingTraceEvent) : [];
  } catch {
    return [];
  }
}

function writeQueue(queue: PendingTraceEvent[]): void {
  try {
    window.localStorage.setItem(SUPPORT_TRACE_PENDING_KEY, JSON.stringify(queue.slice(-SUPPORT_TRACE_MAX_PENDING)));
  } catch {
    // Storage full or unavailable: the event is only lost from the queue.
  }
}

function newId(now: number): string {
  return `${now}-${Math.random().toString(16).slice(2)}`;
}

/** The detail the core receives: the page's time first, then the own detail. */
export function traceDetail(record: PendingTraceEvent): string {
  const prefix = `ui_timestamp=${record.timestamp}`;
  return record.detail ? `${prefix} ${record.detail}` : prefix;
}

async function send(record: PendingTraceEvent): Promise<void> {
  await invoke("write_support_trace", { event: record.event, detail: traceDetail(record) });
  writeQueue(readQueue().filter((r) => r.id !== record.id));
}

/** Queues one event and sends it without waiting; never throws. */
export function recordSupportTrace(event: string, detail?: string): void {
  const now = Date.now();
  const record: PendingTraceEvent = { id: newId(now), timestamp: now, event };
  if (detail !== undefined) record.detail = detail;
  const queue = readQueue();
  queue.push(record);
  writeQueue(queue);
  send(record).catch(() => {
    // Stays queued for the next flush.
  });
}

/** Sends every queued event at once, in queue order; failures stay queued. */
export function flushSupportTraceQueue(): Promise<void> {
  const pending = readQueue();
  return Promise.allSettled(pending.map((record) => send(record))).then(() => undefined);
}
