/** True inside the application's web view: the bridge is there with its event registration. */
export function isNativeShell(): boolean {
  const b = typeof window !== "undefined" ? window.__QUORVANE__ : undefined;
  return typeof b?.invoke === "function" && typeof b.listen === "function";
}
