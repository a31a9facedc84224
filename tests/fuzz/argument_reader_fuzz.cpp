// Fuzzes the argument layer every command shares: arbitrary JSON argument
// objects (or a bytes payload) read as each argument type. No input may
// crash, and every refusal must be one of the dispatcher's texts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "capture/session/capture_types.h"
#include "command/command.h"

namespace {

using qv::Json;
using qv::command::Args;

// compare returns 0 only when s begins with p, so an s shorter than p never matches.
bool starts_with(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

// A refusal must start with the head that names this key and command. The rest must be one of the
// two missing-value texts or start with one of the listed type-error prefixes. Any other text
// aborts, so the fuzzer keeps the input.
void check_refusal(const std::string& command, const std::string& key, const std::string& error) {
  const std::string head = "invalid args `" + key + "` for command `" + command + "`: ";
  bool ok = starts_with(error, head);
  if (ok) {
    const std::string cause = error.substr(head.size());
    ok = cause == "command " + command + " missing required key " + key ||
         cause == "command " + command + " expected a value for key " + key +
                      " but the IPC call used a bytes payload" ||
         starts_with(cause, "invalid type: ") || starts_with(cause, "invalid value: ") ||
         starts_with(cause, "unknown variant `") || starts_with(cause, "missing field `") ||
         starts_with(cause, "duplicate field `") || starts_with(cause, "invalid length ");
  }
  if (!ok) {
    std::fprintf(stderr, "unexpected refusal text: %s\n", error.c_str());
    std::abort();
  }
}

template <class T>
void read_required(const Args& args, const std::string& command, const std::string& key) {
  // A successful read is thrown away; only the text of a refusal is checked.
  auto r = args.get<T>(key);
  if (!r.ok()) check_refusal(command, key, r.error());
}

template <class T>
void read_optional(const Args& args, const std::string& command, const std::string& key) {
  auto r = args.optional<T>(key);
  if (!r.ok()) check_refusal(command, key, r.error());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Byte 0 chooses the form: its low bit means a raw bytes payload. All later bytes are the
  // payload or JSON text.
  if (size < 1) return 0;
  qv::shell::Request request;
  request.command = "fuzz_command";
  const bool bytes_payload = data[0] & 1;
  if (bytes_payload) {
    request.raw = std::vector<uint8_t>(data + 1, data + size);
  } else {
    // Without exceptions, unparsable text yields a discarded value, and the input is skipped
    // rather than thrown.
    Json parsed = Json::parse(data + 1, data + size, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return 0;
    // The transport always hands over an object; wrap other values as "v".
    request.args = parsed.is_object() ? parsed : Json{{"v", parsed}};
  }
  Args args(request);
  // Every key is read as every type, both required and optional, so each reader sees the same
  // value, including a missing one.
  for (const char* key : {"v", "value", "continuation", "requestId", "x", "png", "next", "crop"}) {
    read_required<uint32_t>(args, request.command, key);
    read_required<int32_t>(args, request.command, key);
    read_required<double>(args, request.command, key);
    read_required<float>(args, request.command, key);
    read_required<bool>(args, request.command, key);
    read_required<std::string>(args, request.command, key);
    read_required<qv::Uuid>(args, request.command, key);
    read_required<std::vector<uint8_t>>(args, request.command, key);
    read_optional<bool>(args, request.command, key);
    read_optional<std::string>(args, request.command, key);
    read_optional<int32_t>(args, request.command, key);
    read_required<qv::capture::CaptureContinuation>(args, request.command, key);
    read_required<qv::capture::LegacyCaptureContinuation>(args, request.command, key);
    read_required<qv::capture::CapturePhase>(args, request.command, key);
    read_required<qv::capture::PixelRect>(args, request.command, key);
    read_required<qv::capture::DeliveryOutcome>(args, request.command, key);
  }
  return 0;
}
