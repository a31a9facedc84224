export { createUpdateStore, useUpdateStore, type CheckOutcome, type UpdateState } from "./updateStore";
export { nativeUpdaterClient, type DownloadEvent, type UpdateHandle, type UpdaterClient } from "./updaterClient";
export { UpdateDialog } from "./UpdateDialog";
export { CHECK_PERIOD_MS, FIRST_CHECK_DELAY_MS, useUpdateSchedule } from "./useUpdateSchedule";
