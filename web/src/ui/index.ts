// The page kit: controls, helpers, toasts and floating panels.
export { classNames, type ClassValue } from "./classNames";
export { hexToHsv, hexToRgb, hslToRgb, hsvToHex, isHexColor, rgbToHex, rgbToHsl, type Hsl, type Hsv, type Rgb } from "./color";
export { averageEdgeColor } from "./averageEdgeColor";
export { getPlatform, isMacPlatform, type Platform } from "./platform";
export { CustomSelect, type CustomSelectProps, type SelectOption } from "./CustomSelect";
export { SliderField, type SliderFieldProps } from "./SliderField";
export { ColorPicker, type ColorPickerProps } from "./ColorPicker";
export * from "./toast";
export { FloatingPanel, type FloatingPanelProps } from "./panels/FloatingPanel";
export { useDraggable, type UseDraggableOptions } from "./panels/useDraggable";
export { clampToViewport } from "./panels/geometry";
export { Modal, ModalHeader, PrimaryButton, type ModalProps } from "./Modal";
