// Opener requests of the toast buttons.
import { invokePlugin } from "../../native";

export async function revealItemInDir(path: string): Promise<void> {
  await invokePlugin("opener", "reveal_item_in_dir", { paths: [path] });
}

/** Opens the link in the default browser (no particular application). */
export async function openUrl(url: string): Promise<void> {
  await invokePlugin("opener", "open_url", { url, with: null });
}
