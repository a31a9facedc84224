#pragma once
// Which documents a window may show and which may reach the core. The bridge
// belongs to our own pages only: a navigation elsewhere would hand it to a
// foreign page, and files under the asset scope are data, never pages.
#include <webkit2/webkit2.h>

#include <string_view>

namespace qv::shell::gtk {

// A page of ours at app://localhost, not a file of the asset scope.
bool is_own_page(std::string_view uri);
// Whether the view's current document may send requests and events.
bool may_reach_core(WebKitWebView* view);
// Navigations to foreign pages and new windows are refused; the handler for
// "decide-policy".
gboolean decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                       gpointer);

}  // namespace qv::shell::gtk
