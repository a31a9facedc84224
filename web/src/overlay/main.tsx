import { createRoot } from "react-dom/client";
import { RegionSelectionOverlay } from "./RegionSelectionOverlay";

createRoot(document.getElementById("root")!).render(<RegionSelectionOverlay />);
