import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../i18n";
import { flushSupportTraceQueue, recordSupportTrace } from "../lib/supportTrace";
import "../styles/index.css";
import "../styles/fonts.css";
import { MainApp } from "./MainApp";

const HEARTBEAT_MS = 5_000;
const HEARTBEAT_FOR_MS = 20 * 60_000;

void flushSupportTraceQueue();
recordSupportTrace("app.main.started");
const heartbeat = setInterval(() => recordSupportTrace("app.main.heartbeat"), HEARTBEAT_MS);
setTimeout(() => clearInterval(heartbeat), HEARTBEAT_FOR_MS);

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <MainApp />
  </StrictMode>,
);
