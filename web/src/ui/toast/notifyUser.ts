import { toast } from "./toast";
import { readToastPreferences } from "./toastPreferences";

/** Reports a capture outcome; on this platform as a toast. Silent when notifications are off, errors too. */
export async function notifyUser(title: string, body: string, isError = false): Promise<void> {
  if (!readToastPreferences().showNotifications) return;
  if (isError) toast.error(title, body);
  else toast.success(title, body);
}
