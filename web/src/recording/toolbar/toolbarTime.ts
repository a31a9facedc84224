// The toolbars' clock: whole seconds as m:ss, minutes unpadded.
export function formatElapsed(ms: number): string {
  const s = Math.floor(Math.max(0, ms) / 1000);
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
}

/** The pill's style: frosted on macOS, solid elsewhere. */
export function toolbarSurface(userAgent: string): string {
  return userAgent.toLowerCase().includes("mac") ? "recording-toolbar-glass" : "recording-toolbar-solid";
}
