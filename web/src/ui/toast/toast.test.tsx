import { act, fireEvent, render, screen } from "@testing-library/react";
import { notifyUser, toast, ToastContainer, useToastStore } from ".";

function settings(values: { showNotifications?: boolean; toastDuration?: number }) {
  localStorage.setItem("quorvane-settings", JSON.stringify({ state: values, version: 16 }));
}

function Root() {
  const toasts = useToastStore((s) => s.toasts);
  const removeToast = useToastStore((s) => s.removeToast);
  return <ToastContainer toasts={toasts} onDismiss={removeToast} />;
}

const titles = () => useToastStore.getState().toasts.map((t) => t.title);

/** Milliseconds until the toast titled `title` is gone, in 100 ms steps. */
function lifetime(title: string): number {
  let elapsed = 0;
  while (titles().includes(title) && elapsed < 60_000) {
    act(() => vi.advanceTimersByTime(100));
    elapsed += 100;
  }
  return elapsed;
}

describe("toasts", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    useToastStore.getState().clearToasts();
  });
  afterEach(() => vi.useRealTimers());

  it.each([
    [2, { success: 2000, info: 2000, error: 7000 }],
    [10, { success: 10000, info: 10000, error: 10000 }],
  ])("with a duration of %i s they stay %j (plus the 300 ms exit)", (seconds, expected) => {
    settings({ toastDuration: seconds });
    render(<Root />);
    for (const [kind, ms] of Object.entries(expected)) {
      act(() => toast[kind as "success" | "info" | "error"](kind));
      expect(lifetime(kind)).toBe(ms + 300);
    }
  });

  it("stays 5 s when added directly without a duration", () => {
    settings({ toastDuration: 2 });
    render(<Root />);
    act(() => void useToastStore.getState().addToast({ type: "info", title: "plain" }));
    expect(lifetime("plain")).toBe(5300);
  });

  it("respects the notification preference only where asked", () => {
    settings({ showNotifications: false });
    toast.success("quiet", undefined, undefined, { respectPreference: true });
    toast.info("quiet too", undefined, { respectPreference: true });
    toast.success("loud");
    toast.error("failure");
    expect(titles()).toEqual(["loud", "failure"]);
  });

  it("notifyUser shows nothing while notifications are off, errors included", async () => {
    settings({ showNotifications: false });
    await notifyUser("Saved", "a.png");
    await notifyUser("Failed", "disk full", true);
    expect(titles()).toEqual([]);
    settings({ showNotifications: true, toastDuration: 3 });
    await notifyUser("Saved", "a.png");
    await notifyUser("Failed", "disk full", true);
    expect(useToastStore.getState().toasts.map((t) => [t.type, t.duration])).toEqual([
      ["success", 3000],
      ["error", 7000],
    ]);
  });

  it("updates one card per progress id and removes it 3 s after reaching 100", () => {
    render(<Root />);
    act(() => void toast.loading("Uploading", { id: "cloud-upload" }));
    act(() => void toast.progress("Uploading", "40 %", 40, "cloud-upload"));
    act(() => vi.advanceTimersByTime(60_000));
    expect(screen.getAllByRole("status")).toHaveLength(1);
    expect(screen.getByTestId("toast-progress").style.width).toBe("40%");
    act(() => void toast.progress("Uploading", "done", 100, "cloud-upload"));
    expect(lifetime("Uploading")).toBe(3300);
  });

  it("draws the bar within 0..100 %", () => {
    render(<Root />);
    act(() => void toast.progress("over", undefined, 140, "a"));
    act(() => void toast.progress("under", undefined, -5, "b"));
    const bars = screen.getAllByTestId("toast-progress").map((b) => b.style.width);
    expect(bars).toEqual(["100%", "0%"]);
  });

  it("keeps a loading toast until its close button, then removes it after 300 ms", () => {
    render(<Root />);
    act(() => void toast.loading("Working", "please wait"));
    act(() => vi.advanceTimersByTime(60_000));
    expect(titles()).toEqual(["Working"]);
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    act(() => vi.advanceTimersByTime(299));
    expect(titles()).toEqual(["Working"]);
    act(() => vi.advanceTimersByTime(1));
    expect(titles()).toEqual([]);
  });

  it("offers the folder and link buttons and logs opener failures", async () => {
    const invoke = vi.fn().mockRejectedValue("no file manager");
    window.__QUORVANE__ = { invoke } as unknown as Window["__QUORVANE__"];
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    render(<Root />);
    act(() => toast.success("Saved", "shot.png", "/pictures/shot.png"));
    act(() => toast.success("Uploaded", undefined, { linkUrl: "https://example.com/i/1" }));
    fireEvent.click(screen.getByRole("button", { name: "Show in Folder" }));
    fireEvent.click(screen.getByRole("button", { name: "Open" }));
    await act(async () => {});
    expect(invoke).toHaveBeenCalledWith("plugin:opener|reveal_item_in_dir", { paths: ["/pictures/shot.png"] });
    expect(invoke).toHaveBeenCalledWith("plugin:opener|open_url", { url: "https://example.com/i/1", with: null });
    expect(log).toHaveBeenCalledWith("Failed to show in folder:", "no file manager");
    expect(log).toHaveBeenCalledWith("Failed to open link:", "no file manager");
    delete window.__QUORVANE__;
  });
});
