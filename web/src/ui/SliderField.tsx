import { useEffect, useId, useState } from "react";
import { classNames } from "./classNames";

export interface SliderFieldProps {
  label: string;
  value: number;
  onChange: (value: number) => void;
  min: number;
  max: number;
  step?: number;
  unit?: string;
  showInput?: boolean;
  compact?: boolean;
  className?: string;
  disabled?: boolean;
}

const clamp = (v: number, min: number, max: number) => Math.min(max, Math.max(min, v));

/** Reads the number box: an empty box reads as 0; null when not a finite number. */
export function readNumberText(text: string): number | null {
  const n = text.trim() === "" ? 0 : Number(text);
  return Number.isFinite(n) ? n : null;
}

/** A labelled range with a number box. Typed values pass on at once; the limit applies on blur. */
export function SliderField({
  label,
  value,
  onChange,
  min,
  max,
  step = 1,
  unit,
  showInput = true,
  compact = false,
  className,
  disabled = false,
}: SliderFieldProps) {
  const id = useId();
  const rangeId = `${id}-range`;
  const inputId = `${id}-input`;
  const [text, setText] = useState(String(value));
  const [editing, setEditing] = useState(false);

  useEffect(() => {
    if (!editing) setText(String(value));
  }, [value, editing]);

  const onRange = (raw: string) => {
    const n = Number(raw);
    onChange(n);
    if (!editing) setText(String(n));
  };

  const onType = (raw: string) => {
    setText(raw);
    const n = readNumberText(raw);
    if (n !== null) onChange(n);
  };

  const onBlur = () => {
    setEditing(false);
    const typed = readNumberText(text);
    const final = clamp(typed ?? value, min, max);
    if (final !== value) onChange(final);
    setText(String(final));
  };

  const disabledLook = disabled && "cursor-not-allowed opacity-50";
  const range = (
    <input
      id={rangeId}
      type="range"
      min={min}
      max={max}
      step={step}
      value={value}
      disabled={disabled}
      aria-label={label}
      onChange={(e) => onRange(e.target.value)}
      className={classNames(compact ? "min-w-0 flex-1" : "w-full", disabledLook)}
    />
  );
  const valueBox = showInput ? (
    <span className="flex shrink-0 items-center gap-1">
      <input
        id={inputId}
        type="number"
        inputMode="decimal"
        min={min}
        max={max}
        step={step}
        value={text}
        disabled={disabled}
        aria-label={label}
        onFocus={() => setEditing(true)}
        onChange={(e) => onType(e.target.value)}
        onBlur={onBlur}
        className={classNames(
          "glass-flat rounded-md text-gray-800 outline-none focus:ring-2 focus:ring-purple-500/50 dark:text-gray-100",
          compact ? "h-6 w-12 px-1 text-center text-xs" : "h-7 w-16 px-2 text-right text-sm",
          disabledLook,
        )}
      />
      {unit && <span className="text-xs text-gray-500 dark:text-gray-400">{unit}</span>}
    </span>
  ) : (
    <span className="shrink-0 text-xs tabular-nums text-gray-600 dark:text-gray-300">
      {value}
      {unit ?? ""}
    </span>
  );
  const labelEl = (
    <label
      htmlFor={showInput ? inputId : rangeId}
      className={classNames("text-gray-700 dark:text-gray-200", compact ? "shrink-0 text-xs" : "text-sm")}
    >
      {label}
    </label>
  );

  if (compact) {
    return (
      <div className={classNames("flex items-center gap-2", className)}>
        {labelEl}
        {range}
        {valueBox}
      </div>
    );
  }
  return (
    <div className={classNames("flex flex-col gap-2", className)}>
      <div className="flex items-center justify-between gap-2">
        {labelEl}
        {valueBox}
      </div>
      {range}
    </div>
  );
}
