/*
 * Accepts a label only if it is non-empty and every byte passes isalnum or is one of - / : _, and
 * builds the error text for a label that is already in use.
 */
#include "shell/window_label.h"

#include <algorithm>
#include <cctype>

namespace qv::shell {

Status check_window_label(const std::string& label) {
  auto allowed = [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_'; };
  if (label.empty() || !std::all_of(label.begin(), label.end(), allowed))
    return Err{"Window labels must contain only letters, digits, '-', '/', ':' and '_' (got \"" + label + "\")"};
  return {};
}

std::string window_label_taken(const std::string& label) {
  return "a window with label `" + label + "` already exists";
}

}  // namespace qv::shell
