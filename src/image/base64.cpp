#include "image/base64.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <thread>
#include <vector>

#include "image/rgba_image.h"

namespace qv::image {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> decode_table() {
  std::array<int8_t, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[uint8_t(kAlphabet[i])] = int8_t(i);
  return t;
}
constexpr auto kDecode = decode_table();

// Every 12-bit value as its two output characters: one lookup per two
// characters instead of one per character.
using Pair = std::array<char, 2>;
constexpr std::array<Pair, 4096> pair_table() {
  std::array<Pair, 4096> t{};
  for (int i = 0; i < 4096; ++i) t[i] = {kAlphabet[i >> 6], kAlphabet[i & 63]};
  return t;
}
constexpr auto kPairs = pair_table();

// Whole groups of three bytes.
void encode_groups(const uint8_t* in, size_t groups, char* out) {
  for (size_t g = 0; g < groups; ++g, in += 3, out += 4) {
    uint32_t v = uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
    std::memcpy(out, kPairs[v >> 12].data(), 2);
    std::memcpy(out + 2, kPairs[v & 0xfff].data(), 2);
  }
}

// One thread encodes about 2 GB/s; below some 12 MB of input, threads cost
// more than they save, far more on a busy machine where each waits its turn
// (a 1 MB screenshot took 15 ms in slices and under 1 ms in one).
constexpr size_t kParallelGroups = size_t(1) << 22;
constexpr unsigned kMaxThreads = 8;

void encode_all_groups(const uint8_t* in, size_t groups, char* out) {
  unsigned threads = std::min(std::max(1u, std::thread::hardware_concurrency()), kMaxThreads);
  if (groups < kParallelGroups || threads < 2) return encode_groups(in, groups, out);
  size_t per = (groups + threads - 1) / threads;
  std::vector<std::thread> helpers;
  for (size_t first = per; first < groups; first += per)
    helpers.emplace_back(encode_groups, in + first * 3, std::min(per, groups - first), out + first * 4);
  encode_groups(in, std::min(per, groups), out);
  for (auto& t : helpers) t.join();
}

}  // namespace

std::string base64_encode(std::string_view prefix, std::span<const uint8_t> bytes) {
  const size_t groups = bytes.size() / 3, rest = bytes.size() % 3;
  const size_t length = prefix.size() + (bytes.size() + 2) / 3 * 4;
  std::string out;
  out.reserve(length);
  // Fresh memory of this size is faulted in page by page; larger pages make
  // that a fraction of the encoding time.
  RgbaImage::prefer_huge_pages(out.data(), length);
  out.resize(length);
  char* o = out.data();
  std::memcpy(o, prefix.data(), prefix.size());
  o += prefix.size();
  const uint8_t* b = bytes.data();
  encode_all_groups(b, groups, o);
  if (rest) {
    o += groups * 4;
    b += groups * 3;
    uint32_t v = uint32_t(b[0]) << 16 | (rest == 2 ? uint32_t(b[1]) << 8 : 0);
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    o[2] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    o[3] = '=';
  }
  return out;
}

std::string base64_encode(std::span<const uint8_t> bytes) { return base64_encode({}, bytes); }

std::optional<std::vector<uint8_t>> base64_decode(std::string_view text) {
  if (text.size() % 4) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    int pad = 0;
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) {
      char c = text[i + k];
      if (c == '=' && last && k >= 2) {
        ++pad;
        v <<= 6;
        continue;
      }
      int8_t d = kDecode[uint8_t(c)];
      if (d < 0 || pad) return std::nullopt;
      v = v << 6 | uint32_t(d);
    }
    out.push_back(uint8_t(v >> 16));
    if (pad < 2) out.push_back(uint8_t(v >> 8));
    if (pad < 1) out.push_back(uint8_t(v));
  }
  return out;
}

}  // namespace qv::image
