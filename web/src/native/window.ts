// The current window and windows by label; operations go through the window
// plugin ("plugin:window|<op>" with the window's label).
import { bridge } from "./bridge";
import { emitTo, invokePlugin, listen, once, type EventCallback, type UnlistenFn } from "./core";

export interface PhysicalPosition {
  x: number;
  y: number;
}
export interface PhysicalSize {
  width: number;
  height: number;
}

export class AppWindow {
  constructor(readonly label: string) {}

  private op<T = null>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
    return invokePlugin<T>("window", cmd, { label: this.label, ...args });
  }

  show(): Promise<null> { return this.op("show"); }
  hide(): Promise<null> { return this.op("hide"); }
  close(): Promise<null> { return this.op("close"); }
  destroy(): Promise<null> { return this.op("destroy"); }
  minimize(): Promise<null> { return this.op("minimize"); }
  unminimize(): Promise<null> { return this.op("unminimize"); }
  setFocus(): Promise<null> { return this.op("set_focus"); }
  isVisible(): Promise<boolean> { return this.op<boolean>("is_visible"); }
  isMinimized(): Promise<boolean> { return this.op<boolean>("is_minimized"); }
  scaleFactor(): Promise<number> { return this.op<number>("scale_factor"); }
  outerPosition(): Promise<PhysicalPosition> { return this.op<PhysicalPosition>("outer_position"); }
  innerSize(): Promise<PhysicalSize> { return this.op<PhysicalSize>("inner_size"); }
  /** Logical pixels. */
  setPosition(x: number, y: number): Promise<null> { return this.op("set_position", { x, y }); }
  /** Logical pixels. */
  setSize(width: number, height: number): Promise<null> { return this.op("set_size", { width, height }); }
  setAlwaysOnTop(value: boolean): Promise<null> { return this.op("set_always_on_top", { value }); }
  setTitle(title: string): Promise<null> { return this.op("set_title", { title }); }
  startDragging(): Promise<null> { return this.op("start_dragging"); }

  /** Sends an event to this window's page only. */
  emit(event: string, payload?: unknown): Promise<void> { return emitTo(this.label, event, payload); }
  listen<T = unknown>(event: string, handler: EventCallback<T>): Promise<UnlistenFn> { return listen(event, handler); }
  once<T = unknown>(event: string, handler: EventCallback<T>): Promise<UnlistenFn> { return once(event, handler); }
}

export function getCurrentWindow(): AppWindow {
  return new AppWindow(bridge().label);
}

export function windowByLabel(label: string): AppWindow {
  return new AppWindow(label);
}
