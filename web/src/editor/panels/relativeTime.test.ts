import { describe, expect, it } from "vitest";
import { relativeTime } from "./relativeTime";

describe("relative time of recents", () => {
  const now = 10 * 86_400_000;
  it.each([
    [30_000, "justNow", 0],
    [5 * 60_000, "minutesAgo", 5],
    [3 * 3_600_000, "hoursAgo", 3],
    [30 * 3_600_000, "yesterday", 1],
    [3 * 86_400_000, "daysAgo", 3],
  ])("%i ms ago", (ago, key, count) => {
    expect(relativeTime(now - ago, now)).toEqual({ key, count });
  });
});
