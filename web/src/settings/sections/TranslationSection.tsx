// The translation provider and, for AI translation, the endpoint, key, model
// and prompt, with a connection test.
import { useId, type ReactNode } from "react";
import { useTranslation } from "../../i18n";
import { useSettingsStore, type TranslationProvider } from "../../stores/settingsStore";
import { SettingSelect, SettingsSection } from "../controls";
import { useConnectionTest } from "../connectionTest";
import { aiProviderPresets, TRANSLATION_TARGET_LANGUAGES, type AiProviderPreset } from "../neighbours/translation";

const NONE = "none";
type ProviderChoice = typeof NONE | "free" | "ai";

function TextField({
  label,
  value,
  onChange,
  placeholder,
  readOnly,
  type = "text",
  extra,
}: {
  label: string;
  value: string;
  onChange: (v: string) => void;
  placeholder?: string;
  readOnly?: boolean;
  type?: string;
  extra?: ReactNode;
}) {
  const id = useId();
  return (
    <div className="flex flex-col gap-1 py-1">
      <label htmlFor={id} className="text-sm font-medium">
        {label}
      </label>
      <div className="flex gap-1">
        <input
          id={id}
          type={type}
          className="glass-btn min-w-0 flex-1 px-2 py-1.5 text-sm read-only:opacity-60"
          value={value}
          placeholder={placeholder}
          readOnly={readOnly}
          autoComplete="off"
          spellCheck={false}
          onChange={(e) => onChange(e.target.value)}
        />
        {extra}
      </div>
    </div>
  );
}

export function TranslationSection({
  apiKeyShown,
  setApiKeyShown,
  advancedOpen,
  setAdvancedOpen,
  connection,
}: {
  apiKeyShown: boolean;
  setApiKeyShown: (v: boolean) => void;
  advancedOpen: boolean;
  setAdvancedOpen: (v: boolean) => void;
  connection: ReturnType<typeof useConnectionTest>;
}) {
  const { t } = useTranslation("modals");
  const provider = useSettingsStore((s) => s.translationProvider);
  const ai = useSettingsStore((s) => s.aiProvider);
  const target = useSettingsStore((s) => s.translationTargetLanguage);
  const { setTranslationProvider, setAiProvider, setTranslationTargetLanguage } = useSettingsStore.getState();
  const promptId = useId();

  const known = aiProviderPresets();
  const current: AiProviderPreset = known.find((p) => p.id === ai.preset) ?? {
    id: ai.preset,
    label: ai.preset,
    baseUrl: ai.baseUrl,
    defaultModel: "",
    requiresKey: ai.preset !== "custom",
  };
  const presets = known.some((p) => p.id === current.id) ? known : [current, ...known];
  const canTest =
    ai.baseUrl.trim() !== "" &&
    ai.model.trim() !== "" &&
    (ai.apiKey.trim() !== "" || !current.requiresKey) &&
    connection.status !== "loading";

  return (
    <SettingsSection title={t("settings.translation.title")}>
      <SettingSelect<ProviderChoice>
        label={t("settings.translation.provider")}
        value={provider ?? NONE}
        options={[
          { value: NONE, label: t("settings.translation.providerNone") },
          { value: "free", label: t("settings.translation.providerFree") },
          { value: "ai", label: t("settings.translation.providerAi") },
        ]}
        onChange={(v) => setTranslationProvider(v === NONE ? null : (v as Exclude<TranslationProvider, null>))}
      />
      {provider === "ai" && (
        <>
          <SettingSelect
            label={t("settings.translation.preset")}
            value={current.id}
            options={presets.map((p) => ({ value: p.id, label: p.label }))}
            onChange={(id) => {
              const p = presets.find((x) => x.id === id);
              if (p && p !== current) setAiProvider({ preset: p.id, baseUrl: p.baseUrl, model: p.defaultModel });
            }}
          />
          <TextField
            label={t("settings.translation.baseUrl")}
            value={ai.baseUrl}
            readOnly={current.id !== "custom"}
            onChange={(v) => setAiProvider({ baseUrl: v.trim() })}
          />
          <TextField
            label={t("settings.translation.apiKey")}
            type={apiKeyShown ? "text" : "password"}
            value={ai.apiKey}
            onChange={(v) => setAiProvider({ apiKey: v.trim() })}
            extra={
              <button type="button" className="glass-btn px-2 text-xs" onClick={() => setApiKeyShown(!apiKeyShown)}>
                {apiKeyShown ? "Hide" : "Show"}
              </button>
            }
          />
          {!current.requiresKey && <p className="text-xs opacity-70">{t("settings.translation.apiKeyNotRequired")}</p>}
          <TextField
            label={t("settings.translation.model")}
            value={ai.model}
            placeholder={current.defaultModel || "gpt-4o-mini"}
            onChange={(v) => setAiProvider({ model: v.trim() })}
          />
          <div className="flex items-center gap-2 py-1">
            <button
              type="button"
              className="glass-btn flex items-center gap-2 px-3 py-1.5 text-sm disabled:opacity-50"
              disabled={!canTest}
              onClick={() =>
                void connection.test({
                  baseUrl: ai.baseUrl,
                  apiKey: ai.apiKey,
                  model: ai.model,
                  systemPrompt: ai.customSystemPrompt === "" ? null : ai.customSystemPrompt,
                })
              }
            >
              {connection.status === "loading" && (
                <span className="h-3 w-3 animate-spin rounded-full border-2 border-purple-500 border-t-transparent" />
              )}
              {connection.status === "loading" ? t("settings.translation.testing") : t("settings.translation.testConnection")}
            </button>
            {connection.message && (
              <span
                className={`text-xs ${connection.status === "error" ? "text-red-500" : "text-green-600 dark:text-green-400"}`}
                data-testid="connection-message"
              >
                {connection.message}
              </span>
            )}
          </div>
          <button type="button" className="flex items-center gap-1 py-1 text-left text-sm" onClick={() => setAdvancedOpen(!advancedOpen)}>
            <span className={`inline-block transition-transform ${advancedOpen ? "rotate-90" : ""}`}>▶</span>
            {t("settings.translation.advanced")}
          </button>
          {advancedOpen && (
            <div className="flex flex-col gap-1">
              <label htmlFor={promptId} className="text-sm font-medium">
                {t("settings.translation.customPrompt")}
              </label>
              <textarea
                id={promptId}
                rows={3}
                className="glass-btn px-2 py-1.5 text-sm"
                value={ai.customSystemPrompt}
                placeholder="Default: You are a precise translator..."
                onChange={(e) => setAiProvider({ customSystemPrompt: e.target.value })}
              />
              <p className="text-xs opacity-70">{t("settings.translation.customPromptHint")}</p>
            </div>
          )}
        </>
      )}
      <SettingSelect
        label={t("settings.translation.targetLanguage")}
        value={target}
        options={TRANSLATION_TARGET_LANGUAGES.map((l) => ({ value: l.code, label: l.name }))}
        onChange={setTranslationTargetLanguage}
      />
      {provider === "free" && <p className="text-xs opacity-70">{t("settings.translation.freeInfo")}</p>}
      {provider === null && <p className="text-xs opacity-70">{t("settings.translation.setupInfo")}</p>}
    </SettingsSection>
  );
}
