#pragma once
// Decoding the JSON text that pages send over the bridge. A page is outside
// input: text past the size cap or nested past the depth limit is refused
// before a document is built, so no later walk over it (serialising an event
// for the other pages, a listener) can run out of stack.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "shell/request.h"

namespace qv::shell {

struct BridgeLimits {
  // Images cross as Base64 text and a 50 MiB save as a JSON array of numbers
  // (up to four characters a byte): 256 MiB leaves room for both.
  std::size_t max_bytes = std::size_t(256) << 20;
  int max_depth = 128;
};

// Nothing is refused for what it contains, only for its size and nesting;
// text that is no JSON at all decodes to null, as a missing payload does.
Result<Json> decode_bridge_json(std::string_view text, const BridgeLimits& limits = {});

// The arguments of an invoke: as above, with null (absent or unreadable)
// becoming the empty object.
Result<Json> decode_invoke_args(std::string_view text, const BridgeLimits& limits = {});

// Invoke arguments past this size are not decoded where they arrive: a
// 20 MB image saved as a JSON array of numbers would build a tree of tens of
// millions of values on the thread that runs the windows.
inline constexpr std::size_t kDeferredArgsBytes = std::size_t(1) << 20;

// Puts the arguments into the request: decoded, or (past kDeferredArgsBytes)
// as text for the command's task. The size cap holds for both.
Status admit_invoke_args(std::string text, Request& request, const BridgeLimits& limits = {});

// Puts the byte arrays the page sent apart back into the arguments as arrays
// of numbers (decoding argument text left for the task first), so a reader
// of the argument tree sees what the page passed. A marker string that names
// no array stays a string.
Status restore_byte_args(Request& request, const BridgeLimits& limits = {});

// The array the page sent apart as the top-level argument `key`, taken out
// of the request (decoding argument text left for the task first); nothing
// when that argument is not such an array. Any other arrays sent apart go back
// into the tree as restore_byte_args puts them.
Result<std::optional<std::vector<uint8_t>>> take_byte_arg(Request& request, std::string_view key,
                                                          const BridgeLimits& limits = {});

// A raw byte payload, sent as a JSON array of numbers: an unsigned number
// gives its low byte, anything else 0.
Result<std::vector<uint8_t>> decode_raw_bytes(std::string_view text, const BridgeLimits& limits = {});

}  // namespace qv::shell
