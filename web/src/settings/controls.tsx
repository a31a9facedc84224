// The small controls the settings sections are made of.
import { useId, type ReactNode } from "react";

export function SettingsSection({ title, children }: { title: string; children: ReactNode }) {
  const id = useId();
  return (
    <section aria-labelledby={id} className="flex flex-col gap-2 border-b border-black/5 py-4 last:border-b-0 dark:border-white/5">
      <h3 id={id} className="text-sm font-semibold">
        {title}
      </h3>
      {children}
    </section>
  );
}

export interface ToggleProps {
  checked: boolean;
  onChange: (flag: boolean) => void;
  label: string;
  description?: string;
  disabled?: boolean;
}

export function SettingToggle({ checked, onChange, label, description, disabled }: ToggleProps) {
  const id = useId();
  return (
    <div className="flex items-start gap-3 py-1">
      <input
        id={id}
        type="checkbox"
        className="mt-0.5 h-4 w-4 cursor-pointer accent-[var(--qv-accent,#a855f7)] disabled:cursor-default disabled:opacity-50"
        checked={checked}
        disabled={disabled}
        onChange={(e) => onChange(e.target.checked)}
        aria-describedby={description ? `${id}-description` : undefined}
      />
      <div className="min-w-0">
        <label htmlFor={id} className="cursor-pointer text-sm font-medium">
          {label}
        </label>
        {description && (
          <p id={`${id}-description`} className="text-xs opacity-70">
            {description}
          </p>
        )}
      </div>
    </div>
  );
}

export interface SelectOption<T extends string | number> {
  value: T;
  label: string;
}

export function SettingSelect<T extends string | number>({
  label,
  value,
  options,
  onChange,
  description,
  labelHidden,
}: {
  label: string;
  /** For a select that its section's heading already names. */
  labelHidden?: boolean;
  value: T;
  options: readonly SelectOption<T>[];
  onChange: (value: T) => void;
  description?: string;
}) {
  const id = useId();
  return (
    <div className="flex flex-col gap-1 py-1">
      <label htmlFor={id} className={labelHidden ? "sr-only" : "text-sm font-medium"}>
        {label}
      </label>
      {description && <p className="text-xs opacity-70">{description}</p>}
      <div className="relative">
        {/* Drawn by us: the native look ignores the dark theme. */}
        <select
          id={id}
          className="glass-btn w-full appearance-none py-1.5 pl-2 pr-7 text-sm text-current"
          value={String(value)}
          onChange={(e) => {
            const picked = options.find((o) => String(o.value) === e.target.value);
            if (picked) onChange(picked.value);
          }}
        >
          {options.map((o) => (
            <option key={String(o.value)} value={String(o.value)}>
              {o.label}
            </option>
          ))}
        </select>
        <span aria-hidden="true" className="pointer-events-none absolute right-2 top-1/2 -translate-y-1/2 text-xs opacity-60">
          ▾
        </span>
      </div>
    </div>
  );
}

export function SettingSlider({
  label,
  value,
  min,
  max,
  unit,
  onChange,
  description,
}: {
  label: string;
  value: number;
  min: number;
  max: number;
  unit: string;
  onChange: (value: number) => void;
  description?: string;
}) {
  const id = useId();
  return (
    <div className="flex flex-col gap-1 py-1">
      <div className="flex items-center justify-between">
        <label htmlFor={id} className="text-sm font-medium">
          {label}
        </label>
        <span className="text-xs tabular-nums opacity-80">
          {value} {unit}
        </span>
      </div>
      <input
        id={id}
        type="range"
        min={min}
        max={max}
        step={1}
        value={value}
        onChange={(e) => onChange(Number(e.target.value))}
        className="w-full accent-[var(--qv-accent,#a855f7)]"
      />
      {description && <p className="text-xs opacity-70">{description}</p>}
    </div>
  );
}
