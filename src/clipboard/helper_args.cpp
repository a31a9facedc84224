/*
 * Parses and builds the helper child's command line and its one-line report. scan_helper_args is
 * the strict parser the child uses, and it refuses any repeated, unknown or valueless option.
 * first_helper_values is the lenient scan that still picks values out of a refused line, so the
 * child can clean up and report. helper_command_line builds the argv the core launches with, and
 * ack_line renders the JSON report that the core reads back.
 */
#include "clipboard/helper_args.h"

#include "clipboard/payload_file.h"

namespace qv::clipboard {
namespace {

std::optional<Uuid> parse_id(const std::string& text) {
  // Text that is not valid UTF-8 is refused before any parsing.
  if (!is_valid_utf8(text)) return std::nullopt;
  return Uuid::parse(text);
}

std::optional<PayloadIdentity> parse_identity(const std::string& text) {
  if (!is_valid_utf8(text)) return std::nullopt;
  return parse_payload_identity(text);
}

}  // namespace

Result<HelperArgs, Category> scan_helper_args(const std::vector<std::string>& args) {
  size_t flags = 0;
  // The helper flag is counted over every element, index 0 included; any count other than one is
  // InvalidPayload.
  for (const auto& a : args) flags += a == kHelperFlag;
  if (flags != 1) return Err{Category::InvalidPayload};
  std::optional<Uuid> id;
  std::optional<std::string> png;
  std::optional<PayloadIdentity> identity;
  bool owner = false;
  // Index 0 is the program path and is skipped. Each value is consumed with ++i, so it is never
  // inspected as an option; for example, "--png --png" takes the second one as the path.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!is_valid_utf8(a)) return Err{Category::InvalidPayload};
    // Computed before the helper flag is skipped; it matters only to the options that take a
    // value.
    const bool has_value = i + 1 < args.size();
    if (a == kHelperFlag) continue;
    if (a == "--png") {
      if (png || !has_value) return Err{Category::InvalidPayload};
      png = args[++i];
    } else if (a == "--operation-id") {
      // A repeated or valueless --operation-id is InvalidOperationId, while the other options fail
      // as InvalidPayload.
      if (id || !has_value) return Err{Category::InvalidOperationId};
      id = parse_id(args[++i]);
      if (!id) return Err{Category::InvalidOperationId};
    } else if (a == "--payload-identity") {
      if (identity || !has_value) return Err{Category::InvalidPayload};
      identity = parse_identity(args[++i]);
      if (!identity) return Err{Category::InvalidPayload};
    } else if (a == "--require-acknowledged-owner") {
      if (owner) return Err{Category::InvalidPayload};
      owner = true;
    } else {
      return Err{Category::InvalidPayload};
    }
  }
  // The id is checked before the png and identity, so a line missing all three reports
  // InvalidOperationId.
  if (!id) return Err{Category::InvalidOperationId};
  if (!png || !identity) return Err{Category::InvalidPayload};
  return HelperArgs{*id, *png, *identity, owner};
}

FirstHelperValues first_helper_values(const std::vector<std::string>& args) {
  FirstHelperValues out;
  bool png_seen = false, id_seen = false, identity_seen = false;
  // The loop stops one short of the end, so every option it sees has a value. The first occurrence
  // of each option is kept even when its value does not parse, which leaves that field empty and
  // ignores any later occurrences.
  for (size_t i = 1; i + 1 < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--png" && !png_seen) {
      png_seen = true;
      out.png_path = args[i + 1];
    } else if (a == "--operation-id" && !id_seen) {
      id_seen = true;
      out.operation_id = parse_id(args[i + 1]);
    } else if (a == "--payload-identity" && !identity_seen) {
      identity_seen = true;
      out.identity = parse_identity(args[i + 1]);
    }
  }
  return out;
}

std::string ack_line(const Uuid& id, std::optional<Category> failure) {
  Json j = Json::object();
  // category is written only for a failure.
  j["event"] = failure ? "failed" : "ready";
  j["operationId"] = id.str();
  if (failure) j["category"] = category_name(*failure);
  return j.dump() + "\n";
}

std::vector<std::string> helper_command_line(const std::string& program, const Uuid& id, const std::string& png_path,
                                             const PayloadIdentity& identity, bool require_acknowledged_owner) {
  std::vector<std::string> argv{program, kHelperFlag, "--operation-id", id.str(), "--png", png_path,
                                "--payload-identity", identity.text()};
  // The owner flag goes last and only when it is set.
  if (require_acknowledged_owner) argv.emplace_back("--require-acknowledged-owner");
  return argv;
}

}  // namespace qv::clipboard
