#pragma once
// Allocator settings the web processes inherit from ours.
//
// A page's canvases are window-sized (33 MB at 3840x2160), short-lived, and
// above glibc's largest mmap threshold, so each new one is fresh memory: at
// 4 KiB a page, faulting it in cost about 24 ms per canvas on our test
// machines, and an editor makes several before its first frame. Huge pages
// (transparent, asked for through malloc's madvise) cut that to a few ms.
#include <optional>
#include <string>
#include <string_view>

namespace qv::shell {

// GLIBC_TUNABLES with malloc's transparent huge pages turned on, keeping every
// setting already there; nullopt when it already sets glibc.malloc.hugetlb
// (the user's choice stands).
std::optional<std::string> with_huge_page_tunable(std::string_view existing);

}  // namespace qv::shell
