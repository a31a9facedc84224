// The export hook of the panel, the canvas and the keys.
import { useExportStore } from "./exportStore";
import { copyToClipboard, quickSave, saveAs } from "./exportFlows";

export function useExport() {
  const isExporting = useExportStore((s) => s.isExporting);
  const exportOperation = useExportStore((s) => s.exportOperation);
  return { copyToClipboard, quickSave, saveAs, isExporting, exportOperation };
}
