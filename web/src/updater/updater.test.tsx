import { act, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installMockBridge, type MockBridge } from "../test/mockBridge";
import { createUpdateStore, nativeUpdaterClient, UpdateDialog, useUpdateSchedule, type UpdateHandle } from ".";

const CHECK = "plugin:updater|check";
const INSTALL = "plugin:updater|download_and_install";

const offer = (version = "1.27.0", body = "Fixes"): UpdateHandle => ({
  rid: 1,
  currentVersion: "1.26.2",
  version,
  date: "2026-12-01",
  body,
  rawJson: {},
});

/** A promise the test settles by hand. */
function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

let bridge: MockBridge;
let store: ReturnType<typeof createUpdateStore>;

beforeEach(() => {
  bridge = installMockBridge();
  store = createUpdateStore(nativeUpdaterClient);
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const checks = () => bridge.names().filter((n) => n === CHECK).length;

describe("update schedule", () => {
  it("checks 3000 ms after mounting, then every six hours unless the update was put off", async () => {
    vi.useFakeTimers();
    bridge.on(CHECK, () => offer());
    const { unmount } = renderHook(() => useUpdateSchedule(store));
    await act(() => vi.advanceTimersByTimeAsync(2999));
    expect(checks()).toBe(0);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(checks()).toBe(1);
    expect(store.getState().updateAvailable).toBe(true);

    act(() => store.getState().dismissUpdate());
    await act(() => vi.advanceTimersByTimeAsync(6 * 60 * 60 * 1000));
    expect(checks()).toBe(1);
    expect(store.getState().updateAvailable).toBe(false);

    await act(() => store.getState().forceCheckForUpdate());
    expect(store.getState().updateAvailable).toBe(true);
    await act(() => vi.advanceTimersByTimeAsync(6 * 60 * 60 * 1000));
    expect(checks()).toBe(3);

    unmount();
    await act(() => vi.advanceTimersByTimeAsync(12 * 60 * 60 * 1000));
    expect(checks()).toBe(3);
  });
});

describe("update checks", () => {
  it("sends one request at a time; the later caller gets none", async () => {
    const answer = deferred<UpdateHandle>();
    bridge.on(CHECK, () => answer.promise);
    const first = store.getState().checkForUpdate();
    const forced = store.getState().forceCheck();
    expect(await forced).toEqual({ update: null, failure: null });
    expect(checks()).toBe(1);
    expect(store.getState().checking).toBe(true);
    answer.resolve(offer());
    expect((await first)?.version).toBe("1.27.0");
    expect(store.getState()).toMatchObject({ checking: false, updateAvailable: true });
  });

  it("a dismissed offer stays hidden but is still answered; a check finding none hides the dialog", async () => {
    bridge.on(CHECK, () => offer());
    store.getState().dismissUpdate();
    expect((await store.getState().checkForUpdate())?.version).toBe("1.27.0");
    expect(store.getState()).toMatchObject({ updateAvailable: false, update: null });

    await store.getState().forceCheckForUpdate();
    expect(store.getState().updateAvailable).toBe(true);
    bridge.on(CHECK, () => null);
    expect(await store.getState().checkForUpdate()).toBeNull();
    expect(store.getState()).toMatchObject({ updateAvailable: false, update: null, error: null });
  });

  it("a failed check keeps the offer and shows its cause only inside the open dialog", async () => {
    bridge.on(CHECK, () => offer());
    await store.getState().checkForUpdate();
    bridge.on(CHECK, () => {
      throw "error sending request for url (https://updates.example/feed.json)";
    });
    const outcome = await store.getState().forceCheck();
    expect(outcome).toEqual({ update: null, failure: "error sending request for url (https://updates.example/feed.json)" });
    expect(store.getState()).toMatchObject({ updateAvailable: true, checking: false });
    expect(console.error).toHaveBeenCalledWith("[Updater] Update check failed", {
      stage: "check",
      error: "error sending request for url (https://updates.example/feed.json)",
    });

    render(<UpdateDialog store={store} />);
    expect(screen.getByRole("alert")).toHaveTextContent("error sending request for url");
    fireEvent.click(screen.getByText("Dismiss"));
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByText("Update Now")).toBeInTheDocument();

    // A rejection without words falls back to the catalogue's text.
    bridge.on(CHECK, () => {
      throw "";
    });
    expect((await store.getState().checkForUpdate())).toBeNull();
    expect(store.getState().error).toBe("Update check failed");
  });
});

describe("update install", () => {
  it("turns the channel's events into 25, 50, 75, 100 and Installing..., then asks for the restart", async () => {
    bridge.on(CHECK, () => offer());
    await store.getState().checkForUpdate();
    const done = deferred<null>();
    let channel = "";
    bridge.on(INSTALL, (args) => {
      channel = args.onEvent as string;
      return done.promise;
    });
    render(<UpdateDialog store={store} />);
    act(() => void store.getState().installUpdate());
    await vi.waitFor(() => expect(channel).not.toBe(""));
    expect(bridge.argsOf(INSTALL)).toEqual({ rid: 1, onEvent: channel });
    expect(screen.queryByLabelText("Dismiss update")).toBeNull();
    expect(screen.queryByText("Later")).toBeNull();

    const seen: string[] = [];
    act(() => bridge.fire(channel, { event: "Started", data: { contentLength: 1_000_000 } }));
    for (let i = 0; i < 4; i++) {
      act(() => bridge.fire(channel, { event: "Progress", data: { chunkLength: 250_000 } }));
      seen.push(screen.getByTestId("update-progress").textContent ?? "");
    }
    act(() => bridge.fire(channel, { event: "Finished" }));
    expect(seen).toEqual(["Downloading... 25%", "Downloading... 50%", "Downloading... 75%", "Installing..."]);
    expect(screen.getByTestId("update-progress")).toHaveTextContent("Installing...");
    // The backdrop does not close the dialog meanwhile.
    fireEvent.mouseDown(screen.getByTestId("modal-backdrop"));
    expect(store.getState().updateAvailable).toBe(true);

    await act(async () => done.resolve(null));
    expect(bridge.names().at(-1)).toBe("request_restart");
    expect(bridge.listening(channel)).toBe(false);
  });

  it("without a content length the progress stays at 0 until Finished", async () => {
    bridge.on(CHECK, () => offer());
    await store.getState().checkForUpdate();
    bridge.on(INSTALL, (args) => {
      const channel = args.onEvent as string;
      bridge.fire(channel, { event: "Started", data: { contentLength: null } });
      bridge.fire(channel, { event: "Progress", data: { chunkLength: 10 } });
      expect(store.getState().progress).toBe(0);
      bridge.fire(channel, { event: "Finished" });
      return null;
    });
    await store.getState().installUpdate();
    expect(store.getState().progress).toBe(100);
  });

  it("a failed download or restart ends in the error box with the buttons back", async () => {
    bridge.on(CHECK, () => offer());
    await store.getState().checkForUpdate();
    bridge.on(INSTALL, () => {
      throw "The update's signature does not match the downloaded file";
    });
    render(<UpdateDialog store={store} />);
    await act(() => store.getState().installUpdate());
    expect(store.getState().downloading).toBe(false);
    expect(screen.getByRole("alert")).toHaveTextContent(
      "Update installation failed: The update's signature does not match the downloaded file",
    );
    expect(screen.getByText("Update Now")).toBeInTheDocument();
    expect(bridge.names()).not.toContain("request_restart");

    bridge.on(INSTALL, () => null);
    bridge.on("request_restart", () => {
      throw "Restart refused";
    });
    await act(() => store.getState().installUpdate());
    expect(store.getState().error).toBe("Update installation failed: Restart refused");
  });
});

describe("update dialog", () => {
  it("shows the versions and the notes as text, markup and line breaks as written", async () => {
    bridge.on(CHECK, () => offer("1.27.0", "New:\n<b>bold</b> <img src=x onerror=alert(1)>\n# Heading"));
    await store.getState().checkForUpdate();
    const { container } = render(<UpdateDialog store={store} />);
    expect(screen.getByText("Update Available")).toBeInTheDocument();
    expect(screen.getByTestId("update-version")).toHaveTextContent("v1.27.0");
    expect(screen.getByText("Current: v1.26.2")).toBeInTheDocument();
    const notes = screen.getByTestId("update-notes");
    expect(notes.textContent).toBe("New:\n<b>bold</b> <img src=x onerror=alert(1)>\n# Heading");
    expect(notes.className).toContain("whitespace-pre-wrap");
    expect(container.querySelector("b, img, h1")).toBeNull();
  });

  it("Later, the close button and the backdrop put the update off; Escape does nothing", async () => {
    for (const close of [
      () => fireEvent.click(screen.getByText("Later")),
      () => fireEvent.click(screen.getByLabelText("Dismiss update")),
      () => fireEvent.mouseDown(screen.getByTestId("modal-backdrop")),
    ]) {
      bridge.on(CHECK, () => offer());
      await store.getState().forceCheckForUpdate();
      const view = render(<UpdateDialog store={store} />);
      fireEvent.keyDown(window, { key: "Escape" });
      expect(screen.getByText("Update Available")).toBeInTheDocument();
      close();
      expect(store.getState()).toMatchObject({ dismissed: true, updateAvailable: false });
      expect(screen.queryByText("Update Available")).toBeNull();
      view.unmount();
    }
  });
});
