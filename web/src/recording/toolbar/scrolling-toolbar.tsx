import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../../i18n";
import "../../styles/index.css";
import { ScrollingToolbar } from "./ScrollingToolbar";
import { applyToolbarTheme } from "./toolbarTheme";

applyToolbarTheme();
createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <ScrollingToolbar />
  </StrictMode>,
);
