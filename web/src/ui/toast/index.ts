export { toast, type ToastExtra, type ToastOptions } from "./toast";
export { useToastStore, type Toast, type ToastInput, type ToastType } from "./toastStore";
export { ToastContainer } from "./ToastContainer";
export { ToastItem } from "./ToastItem";
export { notifyUser } from "./notifyUser";
export { setToastPreferencesSource, readToastPreferences } from "./toastPreferences";
