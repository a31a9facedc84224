// The standalone quick-markup page: the session this window owns, or a
// notice that there is none.
import { useEffect, useState } from "react";
import { loadQuickMarkupSession } from "../capture/session";
import i18n from "../i18n";
import { bridge } from "../native";
import { QuickMarkupApp } from "./QuickMarkupApp";
import type { QuickMarkupSessionView } from "./document/documentOwner";

type PageState = { kind: "loading" } | { kind: "unavailable" } | { kind: "ready"; session: QuickMarkupSessionView };

const box: React.CSSProperties = {
  position: "fixed",
  left: "50%",
  top: "50%",
  transform: "translate(-50%, -50%)",
  padding: "12px 20px",
  borderRadius: 10,
  border: "1px solid #334155",
  background: "#0f172a",
  color: "#e2e8f0",
  fontSize: 14,
};

export function QuickMarkupPage() {
  const [state, setState] = useState<PageState>({ kind: "loading" });
  useEffect(() => {
    let gone = false;
    loadQuickMarkupSession<QuickMarkupSessionView>(bridge().label)
      .then((session) => !gone && setState({ kind: "ready", session }))
      .catch(() => !gone && setState({ kind: "unavailable" }));
    return () => {
      gone = true;
    };
  }, []);
  if (state.kind === "ready") return <QuickMarkupApp session={state.session} />;
  if (state.kind === "unavailable")
    return (
      <div role="alert" style={box}>
        {i18n.t("toolbar:markupUnavailable")}
      </div>
    );
  return (
    <div role="status" style={box}>
      {i18n.t("toolbar:markupProgress.starting")}
    </div>
  );
}
