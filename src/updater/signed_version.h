#pragma once
// The feed's version is not signed, the trusted comment is: it must name the
// offered version ("version:<v>" among its fields), and that version must be
// newer than ours, so an old signed release cannot be offered again.

#include <string_view>

#include "base/result.h"
#include "updater/minisign.h"

namespace qv::updater {

// Call after check_trusted_comment passed.
Status check_signed_version(const Signature& sig, std::string_view offered, std::string_view current);

}  // namespace qv::updater
