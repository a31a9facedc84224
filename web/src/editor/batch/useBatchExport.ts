import { cancelBatchExport, startBatchExport } from "./batchRun";
import { pickInputFiles, pickOutputDirectory } from "./batchFiles";

const api = { startBatchExport: () => startBatchExport(), cancelBatchExport, pickOutputDirectory, pickInputFiles };

export function useBatchExport() {
  return api;
}
