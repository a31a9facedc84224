// Test fixture: the kit on one page, for screenshots in light and dark.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../styles/index.css";
import { GalleryPage } from "./GalleryPage";

// ?theme=dark, or #theme=dark where the page comes as a data: URL.
const params = new URLSearchParams(location.search || location.hash.slice(1));
document.documentElement.classList.toggle("dark", params.get("theme") === "dark");

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <GalleryPage />
  </StrictMode>,
);

// Ready after two frames, so a screenshot sees painted content.
requestAnimationFrame(() => requestAnimationFrame(() => (document.body.dataset.ready = "1")));
