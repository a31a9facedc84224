// The dialogs the main page root keeps mounted, opened by the UI store's
// flags and by the update state, and the update schedule: both start once
// the page shell is up.
import { useUIStore } from "../stores/uiStore";
import { UpdateDialog, useUpdateSchedule } from "../updater";
import { AboutDialog } from "./AboutDialog";
import { SettingsDialog } from "./SettingsDialog";
import { ShortcutsModal } from "./ShortcutsModal";

export function MainDialogs() {
  useUpdateSchedule();
  const isSettingsOpen = useUIStore((s) => s.isSettingsOpen);
  const isAboutOpen = useUIStore((s) => s.isAboutModalOpen);
  const { closeSettings, closeAboutModal } = useUIStore.getState();
  return (
    <>
      <SettingsDialog isOpen={isSettingsOpen} onClose={closeSettings} />
      <AboutDialog isOpen={isAboutOpen} onClose={closeAboutModal} />
      <ShortcutsModal />
      <UpdateDialog />
    </>
  );
}
