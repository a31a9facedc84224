import { useEffect, useState, type ReactNode } from "react";
import { LANGUAGES } from "../i18n/languages";
import { useUIStore } from "../stores/uiStore";
import { ColorPicker } from "../ui/ColorPicker";
import { CustomSelect } from "../ui/CustomSelect";
import { FloatingPanel } from "../ui/panels/FloatingPanel";
import { SliderField } from "../ui/SliderField";
import { toast, ToastContainer, useToastStore } from "../ui/toast";

const languageOptions = LANGUAGES.map((l) => ({ value: l.code, label: l.name }));
const providerOptions = [
  { value: "google", label: "Google Translate" },
  { value: "ai", label: "AI provider" },
];

function Card({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="glass-heavy floating-panel flex flex-col gap-4 p-5">
      <h2 className="text-sm font-semibold uppercase tracking-wide text-gray-500 dark:text-gray-400">{title}</h2>
      {children}
    </section>
  );
}

function seedToasts() {
  const store = useToastStore.getState();
  store.clearToasts();
  // Durations 0 keep them on screen for the picture.
  store.addToast({ type: "success", title: "Screenshot saved", message: "quorvane-2026-01-01.png", filePath: "/tmp/shot.png", duration: 0 });
  store.addToast({ type: "error", title: "Upload failed", message: "The image host answered 503", duration: 0 });
  store.addToast({ type: "progress", title: "Uploading", message: "62 %", progress: 62, duration: 0, id: "cloud-upload" });
  toast.loading("Recognising text…", "English");
}

export function GalleryPage() {
  const [language, setLanguage] = useState("en");
  const [provider, setProvider] = useState("google");
  const [fps, setFps] = useState(10);
  const [length, setLength] = useState(10);
  const [duration, setDuration] = useState(5);
  const [stroke, setStroke] = useState(4);
  const [opacity, setOpacity] = useState(80);
  const [angle, setAngle] = useState(135);
  const [color, setColor] = useState("#a855f7");
  const [panelOpen, setPanelOpen] = useState(true);
  const toasts = useToastStore((s) => s.toasts);
  const removeToast = useToastStore((s) => s.removeToast);

  useEffect(() => {
    // Keep the panel up for the picture.
    useUIStore.getState().setAutoHidePanels(false);
    seedToasts();
  }, []);

  return (
    <div className="canvas-area spatial-gap flex h-screen w-screen flex-col overflow-hidden">
      <header className="flex items-center justify-between px-2 pt-1">
        <h1 className="text-lg font-semibold text-gray-900 dark:text-gray-100">Quorvane UI kit</h1>
        <div className="flex gap-2">
          <button type="button" className="glass-btn px-3 py-1.5 text-sm text-gray-700 dark:text-gray-200">Glass button</button>
          <button type="button" className="glass-btn glass-btn-active px-3 py-1.5 text-sm text-purple-700 dark:text-purple-300">Active</button>
          <button type="button" data-probe="glass-btn-radius" className="glass-btn rounded-xl px-3 py-1.5 text-sm text-gray-700 dark:text-gray-200">
            Rounded utility
          </button>
          <button type="button" data-panel-toggle onClick={() => setPanelOpen((o) => !o)} className="tool-btn tool-glow tool-btn-active rounded-lg bg-purple-500 px-3 py-1.5 text-sm text-white">
            Toggle panel
          </button>
        </div>
      </header>
      <div className="grid grid-cols-3 items-start gap-3">
        <Card title="Selects and sliders">
          <CustomSelect options={languageOptions} value={language} onChange={setLanguage} ariaLabel="Language" />
          <CustomSelect options={providerOptions} value={provider} onChange={setProvider} ariaLabel="Translation provider" />
          <SliderField label="GIF frame rate" value={fps} onChange={setFps} min={1} max={20} unit="fps" />
          <SliderField label="GIF length" value={length} onChange={setLength} min={1} max={30} unit="s" />
          <SliderField label="Toast duration" value={duration} onChange={setDuration} min={2} max={10} unit="s" disabled />
        </Card>
        <Card title="Colour">
          <ColorPicker color={color} onChange={setColor} />
          <SliderField label="Stroke" value={stroke} onChange={setStroke} min={1} max={40} unit="px" compact />
          <SliderField label="Opacity" value={opacity} onChange={setOpacity} min={0} max={100} unit="%" compact />
          <SliderField label="Angle" value={angle} onChange={setAngle} min={0} max={360} unit="deg" compact showInput={false} />
        </Card>
        <Card title="Surfaces">
          <div className="glass floating-panel rounded-2xl p-3 text-sm" data-probe="floating-panel-radius">glass + floating-panel</div>
          <div className="glass-flat rounded-lg p-3 text-sm">glass-flat</div>
          <div className="liquid-glass rounded-lg p-3 text-sm">liquid-glass</div>
          <div className="relative h-16 overflow-hidden rounded-lg bg-gray-900/80 dark:bg-black/60">
            <div className="minimal-mode-exit-hint" style={{ top: 12 }}>
              Press <kbd>M</kbd> or <kbd>ESC</kbd> to exit minimal mode
            </div>
          </div>
        </Card>
      </div>
      <FloatingPanel
        isOpen={panelOpen}
        onClose={() => setPanelOpen(false)}
        position="bottom-left"
        title="Edit"
        panelId="gallery-panel"
        minimizable
        icon={<span className="block h-3 w-3 rounded-full bg-purple-500" />}
      >
        <div className="flex flex-col gap-3">
          <SliderField label="Padding" value={stroke * 8} onChange={(v) => setStroke(Math.round(v / 8))} min={0} max={320} unit="px" compact />
          <SliderField label="Corner radius" value={opacity / 4} onChange={(v) => setOpacity(v * 4)} min={0} max={25} unit="px" compact />
          <input type="range" aria-label="probe range" data-probe="range" min={0} max={10} defaultValue={5} className="w-full" />
        </div>
      </FloatingPanel>
      <ToastContainer toasts={toasts} onDismiss={removeToast} />
    </div>
  );
}
