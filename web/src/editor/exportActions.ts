// The export operations the canvas offers (context menu, double click). The
// export module installs the real ones; until then they answer false.

export interface CopyOptions {
  closeAfterCopy?: boolean;
}

export interface EditorExportActions {
  copyToClipboard: (options?: CopyOptions) => Promise<boolean>;
  quickSave: (options?: { closeAfterSave?: boolean }) => Promise<string | null>;
  saveAs: () => Promise<string | null>;
}

const none: EditorExportActions = {
  copyToClipboard: async () => false,
  quickSave: async () => null,
  saveAs: async () => null,
};

let installed: EditorExportActions = none;

export function installEditorExportActions(actions: Partial<EditorExportActions> | null): void {
  installed = actions ? { ...none, ...actions } : none;
}

export function editorExportActions(): EditorExportActions {
  return installed;
}
