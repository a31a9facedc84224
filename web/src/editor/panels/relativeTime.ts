export type RelativeTime = { key: "justNow" | "minutesAgo" | "hoursAgo" | "yesterday" | "daysAgo"; count: number };

/** How long ago `timestamp` was, in the steps the recents list shows. */
export function relativeTime(timestamp: number, now = Date.now()): RelativeTime {
  const minutes = Math.floor((now - timestamp) / 60_000);
  if (minutes < 1) return { key: "justNow", count: 0 };
  if (minutes < 60) return { key: "minutesAgo", count: minutes };
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return { key: "hoursAgo", count: hours };
  const days = Math.floor(hours / 24);
  return days === 1 ? { key: "yesterday", count: 1 } : { key: "daysAgo", count: days };
}
