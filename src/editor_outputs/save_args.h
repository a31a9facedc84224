#pragma once
// The arguments of save_file. The byte array is read as a stream straight into
// a byte vector, never as a JSON tree: a 50 MiB save is some 200 MB of text.
// Room for at most kReserveBytes elements is reserved up front, whatever the
// text claims, and past the size limit elements are only counted.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "shell/request.h"

namespace qv::editor_outputs {

inline constexpr std::size_t kReserveBytes = 1'048'576;

struct SaveArgs {
  std::string path;
  std::vector<uint8_t> data;  // at most the size limit plus one byte
  std::size_t data_size = 0;  // the element count, also past the limit
  bool no_replace = false;
};

// The dispatcher's argument texts for save_file; reads request.args_text as a
// stream when the arguments arrived as text, else the decoded arguments (a
// byte array the page sent apart is taken as it came).
Result<SaveArgs> read_save_args(shell::Request& request);

}  // namespace qv::editor_outputs
