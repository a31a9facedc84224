#pragma once
// Arguments that carry one large byte array (an image as a JSON array of
// numbers, four characters a byte). Where the arguments arrived as text, the
// array is read as a stream straight into bytes and only the other keys
// become a tree: a tree node for every byte costs far more than the bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "command/command.h"
#include "shell/request.h"

namespace qv::command {

struct StreamedBytes {
  std::optional<std::vector<uint8_t>> bytes;  // when the key held an array
  std::optional<std::string> element_error;   // its first element that is no byte
};

// Takes the array of `key` out of request.args_text, when there is one, and
// puts the other keys into request.args, as the dispatcher's decoder would
// (unreadable text is no arguments). An array the page sent apart is taken
// as it came. Fails only for text nested too deep.
Result<StreamedBytes> take_byte_array(shell::Request& request, std::string_view key);

// The array with the argument reader's texts: the streamed one, else the
// tree's value (missing, not an array, a bytes payload ...).
Result<std::vector<uint8_t>> read_byte_array(const Args& args, std::string_view key, StreamedBytes& taken);

}  // namespace qv::command
