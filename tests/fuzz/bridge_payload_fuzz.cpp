// Fuzzes the decoding of page messages: arbitrary text as an emit payload, as
// invoke arguments and as a raw byte payload, under the real depth limit and a
// size cap small enough for the fuzzer to cross. No input may crash or hang;
// a refusal names one of the two limits; what is admitted survives being
// serialised again (as an event for the other pages is) and decodes the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/bridge_payload.h"

namespace {

using qv::Json;
using qv::shell::BridgeLimits;

void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "bridge decoding: %s\n", what);
    std::abort();
  }
}

void check_refusal(const std::string& error, const BridgeLimits& limits) {
  check(error == "Message nested deeper than " + std::to_string(limits.max_depth) + " levels" ||
            error.find(" bytes exceeds maximum allowed (" + std::to_string(limits.max_bytes) + " bytes)") !=
                std::string::npos,
        "unexpected refusal text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  BridgeLimits limits;
  limits.max_bytes = 1024 + std::size_t(data[1]) * 64;
  std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  switch (data[0] % 3) {
    case 0: {
      auto payload = qv::shell::decode_bridge_json(text, limits);
      if (!payload.ok()) {
        check_refusal(payload.error(), limits);
        return 0;
      }
      std::string again = payload->dump(-1, ' ', false, Json::error_handler_t::replace);
      auto twice = qv::shell::decode_bridge_json(again, BridgeLimits{});
      check(twice.ok(), "a serialised payload was refused");
      // Invalid UTF-8 is replaced when serialised, so only valid text must match.
      if (again.find("\xEF\xBF\xBD") == std::string::npos) check(*twice == *payload, "round trip changed the payload");
      break;
    }
    case 1: {
      auto args = qv::shell::decode_invoke_args(text, limits);
      if (!args.ok()) {
        check_refusal(args.error(), limits);
        return 0;
      }
      check(!args->is_null(), "arguments decoded to null");
      break;
    }
    default: {
      auto bytes = qv::shell::decode_raw_bytes(text, limits);
      if (!bytes.ok()) {
        check_refusal(bytes.error(), limits);
        return 0;
      }
      check(bytes->size() <= text.size(), "more bytes than characters");
      break;
    }
  }
  return 0;
}
