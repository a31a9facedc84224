// Which operating system the page runs on, decided once per page from the
// user agent. Our web view announces Windows, so the pages take that branch.

export type Platform = "macos" | "windows" | "linux" | "unknown";

let cached: Platform | null = null;

function detect(): Platform {
  let agent = "";
  try {
    agent = (globalThis.navigator?.userAgent ?? "").toLowerCase();
  } catch {
    agent = "";
  }
  if (agent.includes("mac")) return "macos";
  if (agent.includes("win")) return "windows";
  if (agent.includes("linux")) return "linux";
  return "unknown";
}

export async function getPlatform(): Promise<Platform> {
  if (cached === null) cached = detect();
  return cached;
}

/** True only once a value is known and it is "macos". */
export function isMacPlatform(): boolean {
  return cached === "macos";
}

/** Forgets the cached value (tests only). */
export function resetPlatformForTests(): void {
  cached = null;
}
