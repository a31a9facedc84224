// Start at login, read from and written to the login-entry plugin; the
// checkbox follows only what the plugin confirmed.
import { useCallback, useEffect, useState } from "react";
import { invokePlugin } from "../native";

export function useStartAtLogin(open: boolean) {
  const [enabled, setEnabled] = useState(false);
  const [loading, setLoading] = useState(true);

  useEffect(() => {
    if (!open) return;
    let live = true;
    invokePlugin<boolean>("autostart", "is_enabled")
      .then((on) => {
        if (live) setEnabled(on === true);
      })
      .catch(() => {})
      .finally(() => {
        if (live) setLoading(false);
      });
    return () => {
      live = false;
    };
  }, [open]);

  const change = useCallback(async (on: boolean) => {
    try {
      await invokePlugin("autostart", on ? "enable" : "disable");
      setEnabled(on);
    } catch (e) {
      console.error("Failed to update auto-start:", e);
    }
  }, []);

  return { enabled, loading, change };
}
