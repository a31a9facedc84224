import { createRoot } from "react-dom/client";
import { CountdownPage } from "./CountdownPage";

createRoot(document.getElementById("countdown-root")!).render(<CountdownPage />);
