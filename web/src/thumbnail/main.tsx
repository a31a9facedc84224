import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../i18n";
import "../styles/index.css";
import { ThumbnailPage } from "./ThumbnailPage";

// Without a compositor the window's transparent parts would be black; the core
// then asks for an opaque panel instead.
if (new URLSearchParams(window.location.search).get("opaque") === "1") document.documentElement.classList.add("opaque");

createRoot(document.getElementById("thumbnail-root")!).render(
  <StrictMode>
    <ThumbnailPage />
  </StrictMode>,
);
