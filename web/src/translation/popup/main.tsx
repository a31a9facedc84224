import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../../i18n";
import "../../styles/index.css";
import { applyStoredTheme } from "./storedTheme";
import { TranslationPopupView } from "./TranslationPopupView";

// Without a compositor the window's transparent margin would be black; the
// core then asks for a panel that fills the window.
const opaque = new URLSearchParams(window.location.search).get("opaque") === "1";
applyStoredTheme();

createRoot(document.getElementById("translation-popup-root")!).render(
  <StrictMode>
    <TranslationPopupView opaque={opaque} />
  </StrictMode>,
);
