import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../i18n";
import "../styles/index.css";
import { PinPage } from "./PinPage";

const query = new URLSearchParams(window.location.search);

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <PinPage label={query.get("label")} opaque={query.get("opaque") === "1"} />
  </StrictMode>,
);
