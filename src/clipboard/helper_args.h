#pragma once
// The helper child's command line and its one-line report (Ack).

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/uuid.h"
#include "clipboard/failure.h"
#include "clipboard/payload_identity.h"

namespace qv::clipboard {

inline constexpr const char* kHelperFlag = "--clipboard-helper";

struct HelperArgs {
  Uuid operation_id;
  std::string png_path;  // used as given; need not be UTF-8
  PayloadIdentity identity;
  bool require_acknowledged_owner = false;
};

// Every option at most once, in any order; the program path is never read.
Result<HelperArgs, Category> scan_helper_args(const std::vector<std::string>& args);

// The first "--png", "--operation-id" and "--payload-identity" values that are
// usable, for clean-up and the report after a refused command line.
struct FirstHelperValues {
  std::optional<std::string> png_path;
  std::optional<Uuid> operation_id;
  std::optional<PayloadIdentity> identity;
};
FirstHelperValues first_helper_values(const std::vector<std::string>& args);

// {"event":"ready","operationId":"<id>"}\n or
// {"event":"failed","operationId":"<id>","category":"<c>"}\n
std::string ack_line(const Uuid& id, std::optional<Category> failure);

// The command line the core starts the child with (program path first).
std::vector<std::string> helper_command_line(const std::string& program, const Uuid& id, const std::string& png_path,
                                             const PayloadIdentity& identity, bool require_acknowledged_owner);

}  // namespace qv::clipboard
