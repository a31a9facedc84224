export { bridge, hasBridge, type Bridge, type BridgeEvent } from "./bridge";
export { emit, emitTo, invoke, invokePlugin, listen, once, unlisten } from "./core";
export type { EventCallback, InvokeArgs, UnlistenFn } from "./core";
export { AppWindow, getCurrentWindow, windowByLabel } from "./window";
export type { PhysicalPosition, PhysicalSize } from "./window";
export { convertFileSrc } from "./assets";
export { errorText, isCategoryError, isCodedError } from "./errors";
export type { CategoryError, CodedError, CommandError } from "./errors";
