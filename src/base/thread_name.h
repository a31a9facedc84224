#pragma once
// Thread names. Linux keeps only 15 bytes of a thread's name: the kernel gets
// what fits, and the full name stays readable here for diagnostics.

#include <string>
#include <string_view>

namespace qv {

void set_current_thread_name(std::string_view name);
// The full name given to set_current_thread_name on this thread, or "".
const std::string& current_thread_name();

}  // namespace qv
