import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../../i18n";
import { flushSupportTraceQueue, recordSupportTrace } from "../../lib/supportTrace";
import "../../styles/index.css";
import { RecordingToolbar } from "./RecordingToolbar";

void flushSupportTraceQueue();
recordSupportTrace("gif.toolbar.started");
createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <RecordingToolbar />
  </StrictMode>,
);
