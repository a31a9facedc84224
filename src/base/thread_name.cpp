#include "base/thread_name.h"

#include <pthread.h>

namespace qv {
namespace {

thread_local std::string full_name;

}  // namespace

void set_current_thread_name(std::string_view name) {
  full_name = std::string(name);
  // 16 bytes including the terminator; a longer name would be refused whole.
  std::string kernel_name(name.substr(0, 15));
  pthread_setname_np(pthread_self(), kernel_name.c_str());
}

const std::string& current_thread_name() { return full_name; }

}  // namespace qv
