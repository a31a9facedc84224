#pragma once
// The generated table of embedded files, sorted by path.
#include <span>

#include "assets/assets.h"

namespace qv::assets {
std::span<const Asset> embedded_table();
}
