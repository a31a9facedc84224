/*
 * Decides which page addresses count as the application's own and which navigations a view may
 * make. may_reach_core gates the page-message channels on the view's current URI. decide_policy
 * refuses every new-window request and all navigations outside the app scheme and the about:,
 * data: and blob: schemes.
 */
#include "shell/gtk/page_policy.h"

#include <cstdio>

#include "shell/gtk/uri_scheme.h"

namespace qv::shell::gtk {

bool is_own_page(std::string_view uri) {
  const std::string_view origin = kOrigin;
  if (!uri.starts_with(origin)) return false;
  std::string_view path = uri.substr(origin.size());
  // The bare origin counts as a page. Anything after it must start with a slash, so a longer host
  // name that only begins with the origin text is refused.
  if (path.empty()) return true;
  if (path.front() != '/') return false;
  // Paths under the asset prefix are files, not pages, so they never reach the core.
  return !path.substr(1).starts_with(kAssetPrefix);
}

bool may_reach_core(WebKitWebView* view) {
  // A null view or a view with no URI yet is treated as foreign.
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  return uri && is_own_page(uri);
}

gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // Pages never open new windows themselves; the request is ignored.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    bool allowed = uri && (g_str_has_prefix(uri, "app://localhost/") || g_strcmp0(uri, "app://localhost") == 0 ||
                           g_str_has_prefix(uri, "about:") || g_str_has_prefix(uri, "data:") ||
                           g_str_has_prefix(uri, "blob:"));
    if (!allowed) {
      std::fprintf(stderr, "quorvane: refused navigation to %s\n", uri ? uri : "(none)");
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  // Other decision types, such as responses, and allowed navigations fall through to WebKit's
  // default handling.
  return FALSE;
}

}  // namespace qv::shell::gtk
