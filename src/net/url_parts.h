#pragma once
// The scheme and host of a URL as the transport itself reads it, for callers
// that decide by host before sending (the same strict parser, so the host
// checked is the host connected to).

#include <optional>
#include <string>
#include <string_view>

namespace qv::net {

struct UrlParts {
  std::string scheme;  // lower case
  std::string host;    // as the parser normalised it; IPv6 in brackets
};

// nullopt for anything that is not an absolute URL with a host.
std::optional<UrlParts> parse_url(std::string_view url);

// Whether a host names this machine: "localhost", 127.0.0.0/8 or [::1].
bool is_loopback_host(std::string_view host);

}  // namespace qv::net
