// Files of the asset-protocol scope (the private temporary folder), read by
// URL instead of over the bridge: large scrolling-capture results.

/** The app:// URL under which the shell serves a file of the asset scope. */
export function convertFileSrc(path: string): string {
  return `app://localhost/asset/${encodeURIComponent(path)}`;
}
