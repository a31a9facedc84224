import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../styles/index.css";
import { MainPlaceholder } from "./MainPlaceholder";

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <MainPlaceholder />
  </StrictMode>,
);
