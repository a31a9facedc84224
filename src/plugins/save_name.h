#pragma once
// The name a save chooser answers: one typed without the chosen filter's
// extension gets the filter's first one, as users expect from a format list.

#include <string>
#include <vector>

namespace qv::plugins {

// The path unchanged when its file name ends in one of the extensions (in any
// letter case) or there are none; else the path with ".<first>" appended.
std::string with_filter_extension(const std::string& path, const std::vector<std::string>& extensions);

}  // namespace qv::plugins
