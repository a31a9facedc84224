import { createRoot } from "react-dom/client";
import { QuickMarkupPage } from "./QuickMarkupPage";

createRoot(document.getElementById("root")!).render(<QuickMarkupPage />);
