// Named spans on the page's performance timeline ("quorvane:<area>:<step>"),
// so the benchmarks read where an export's time goes in the real code path.
// Each costs two timestamps; a timeline that refuses an entry changes nothing.

function record(name: string, start: number): void {
  try {
    performance.measure(`quorvane:${name}`, { start, end: performance.now() });
  } catch {
    // an older timeline without measure options
  }
}

export function timed<T>(name: string, run: () => T): T {
  const start = performance.now();
  try {
    return run();
  } finally {
    record(name, start);
  }
}

export async function timedAsync<T>(name: string, run: () => Promise<T>): Promise<T> {
  const start = performance.now();
  try {
    return await run();
  } finally {
    record(name, start);
  }
}
