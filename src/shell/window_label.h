#pragma once
// Window labels: letters, digits and "-", "/", ":", "_"; unique while the
// window lives.
#include <string>

#include "base/result.h"

namespace qv::shell {
Status check_window_label(const std::string& label);
std::string window_label_taken(const std::string& label);
}  // namespace qv::shell
