#pragma once
// application/x-www-form-urlencoded, as browsers write form fields: ASCII
// letters, digits and "*-._" stay, a space becomes "+", every other byte is
// percent-encoded in upper-case hex. libcurl's escaping writes %20 for a
// space, which the endpoint reads differently in some places.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::translation {

std::string form_encode(std::string_view value);

// "a=1&b=2" with both sides encoded, in the given order.
std::string form_query(const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace qv::translation
