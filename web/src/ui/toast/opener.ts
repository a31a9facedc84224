// Opener requests of the toast buttons, sent through the page bridge.

type Bridge = { invoke: (cmd: string, args?: Record<string, unknown>) => Promise<unknown> };

function bridge(): Bridge {
  const b = (window as unknown as { __QUORVANE__?: Bridge }).__QUORVANE__;
  if (!b || typeof b.invoke !== "function") throw new Error("native bridge is not available");
  return b;
}

export async function revealItemInDir(path: string): Promise<void> {
  await bridge().invoke("plugin:opener|reveal_item_in_dir", { path, paths: [path] });
}

export async function openUrl(url: string): Promise<void> {
  await bridge().invoke("plugin:opener|open_url", { url });
}
