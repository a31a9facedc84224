// Named spans on the page's performance timeline ("quorvane:<area>:<step>"),
// so the benchmarks read where an export's time goes in the real code path.
// Each costs a mark and a measure; a timeline that refuses an entry changes
// nothing. Spans are measured from a mark, as every timeline supports: the
// web view in use ignores measures given as start and end times.

let nextMark = 0;

function begin(): string | null {
  const mark = `quorvane:start:${nextMark++}`;
  try {
    performance.mark(mark);
    return mark;
  } catch {
    return null;
  }
}

function record(name: string, mark: string | null): void {
  if (!mark) return;
  try {
    performance.measure(`quorvane:${name}`, mark);
    performance.clearMarks(mark);
  } catch {
    // a timeline without user timing
  }
}

export function timed<T>(name: string, run: () => T): T {
  const mark = begin();
  try {
    return run();
  } finally {
    record(name, mark);
  }
}

export async function timedAsync<T>(name: string, run: () => Promise<T>): Promise<T> {
  const mark = begin();
  try {
    return await run();
  } finally {
    record(name, mark);
  }
}
