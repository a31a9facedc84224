// What a GIF recording of the chosen length and rate holds in memory.

export type MemoryLevel = "low" | "medium" | "high";

export interface MemoryEstimate {
  frames: number;
  mb: number;
  level: MemoryLevel;
  /** From 500 MB on the user is warned. */
  warn: boolean;
}

const MB_PER_FRAME = 3.5;

/** Green below 500 MB, yellow from 500 to 1000, red above. */
export function memoryLevel(mb: number): MemoryLevel {
  return mb < 500 ? "low" : mb <= 1000 ? "medium" : "high";
}

export function gifMemoryEstimate(fps: number, seconds: number): MemoryEstimate {
  const frames = fps * seconds;
  const mb = Math.round(frames * MB_PER_FRAME);
  return { frames, mb, level: memoryLevel(mb), warn: mb >= 500 };
}
