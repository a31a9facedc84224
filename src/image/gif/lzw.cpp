/*
 * Compresses palette indices with GIF's LZW. append_lzw_image_data walks the indices and extends
 * the current string while CodeTable knows it. Otherwise it emits that string's code through
 * BlockWriter, which packs codes LSB-first into 255-byte sub-blocks. When the codes reach 4095, a
 * clear code restarts the table.
 */
#include "image/gif/lzw.h"

#include <algorithm>
#include <array>
#include <memory>

namespace qv::image::gif {
namespace {

constexpr int kMaxCode = 4095;
// A generation holds at most about 4090 entries in 8192 slots, so linear probing always reaches a
// free slot and probe chains stay short.
constexpr uint32_t kTableSize = 1 << 13;  // power of two above the 4096 codes

// The string table: (prefix code, next index) → code, open addressing. A
// clear only bumps the generation, so no memset per clear.
class CodeTable {
 public:
  CodeTable() : entries_(std::make_unique<Entry[]>(kTableSize)) {}
  void clear() { ++generation_; }
  // Returns -1 at the first slot of an older generation; nothing is removed within a generation,
  // so such a slot ends every probe chain for the key.
  int find(uint32_t key) const {
    for (uint32_t h = hash(key);; h = (h + 1) & (kTableSize - 1)) {
      const Entry& e = entries_[h];
      if (e.generation != generation_) return -1;
      if (e.key == key) return e.code;
    }
  }
  void insert(uint32_t key, int code) {
    uint32_t h = hash(key);
    while (entries_[h].generation == generation_) h = (h + 1) & (kTableSize - 1);
    entries_[h] = {key, uint16_t(code), generation_};
  }

 private:
  struct Entry {
    uint32_t key = 0;
    uint16_t code = 0;
    uint32_t generation = 0;
  };
  // Multiplicative hash keeping the top 13 bits: one slot index in 0..8191.
  static uint32_t hash(uint32_t key) { return (key * 2654435761u) >> (32 - 13); }
  std::unique_ptr<Entry[]> entries_;
  // Starts at 1 while fresh entries hold generation 0, so a new table reads as empty.
  uint32_t generation_ = 1;
};

class BlockWriter {
 public:
  explicit BlockWriter(std::vector<uint8_t>& out) : out_(out) {}
  // New bits go above the pending ones and bytes leave from the low end, the LSB-first order GIF
  // uses; at most 7 bits stay pending between calls.
  void put(int code, int bits) {
    acc_ |= uint64_t(code) << nbits_;
    nbits_ += bits;
    while (nbits_ >= 8) {
      byte(uint8_t(acc_ & 0xFF));
      acc_ >>= 8;
      nbits_ -= 8;
    }
  }
  void finish() {
    // The last partial byte is padded with zero bits above the final code.
    if (nbits_ > 0) byte(uint8_t(acc_ & 0xFF));
    acc_ = 0;
    nbits_ = 0;
    flush_block();
    // Zero-length sub-block: the block terminator.
    out_.push_back(0x00);
  }

 private:
  void byte(uint8_t b) {
    block_[len_++] = b;
    if (len_ == 255) flush_block();
  }
  void flush_block() {
    if (len_ == 0) return;
    out_.push_back(uint8_t(len_));
    out_.insert(out_.end(), block_.begin(), block_.begin() + len_);
    len_ = 0;
  }
  std::vector<uint8_t>& out_;
  std::array<uint8_t, 255> block_{};
  size_t len_ = 0;
  uint64_t acc_ = 0;
  int nbits_ = 0;
};

}  // namespace

int min_code_size_for(std::span<const uint8_t> indices) {
  uint8_t largest = 0;
  for (uint8_t i : indices) largest = std::max(largest, i);
  int bits = 1;
  while ((1 << bits) <= largest) ++bits;
  return std::max(bits, 2);
}

void append_lzw_image_data(std::vector<uint8_t>& out, std::span<const uint8_t> indices, int min_code_size) {
  out.push_back(uint8_t(min_code_size));
  BlockWriter w(out);
  // With code size 2: clear is 4, end 5, the first free code 6, and codes start 3 bits wide.
  const int clear = 1 << min_code_size, end = clear + 1;
  int next = end + 1, bits = min_code_size + 1;
  CodeTable table;
  // A code is written with the current width; the width grows once the next
  // free code no longer fits, which is when a decoder grows its own.
  auto emit = [&](int code) {
    w.put(code, bits);
    if (next >= (1 << bits) && bits < 12) ++bits;
  };
  emit(clear);
  if (indices.empty()) {
    emit(end);
    w.finish();
    return;
  }
  int current = indices[0];
  for (size_t i = 1; i < indices.size(); ++i) {
    const uint8_t px = indices[i];
    // The current string's code (below 4096) goes in the high bits and the next index in the low
    // 8.
    const uint32_t key = (uint32_t(current) << 8) | px;
    if (int code = table.find(key); code >= 0) {
      current = code;
      continue;
    }
    // The longest known string ends here: its code goes out, and a new one-index string starts at
    // px.
    emit(current);
    current = px;
    // Once 4095 codes are in use, no entry is added. A clear code, written at the current width,
    // makes the decoder reset too, and both restart at the initial width.
    if (next >= kMaxCode) {
      emit(clear);
      next = end + 1;
      bits = min_code_size + 1;
      table.clear();
    } else {
      table.insert(key, next++);
    }
  }
  // Flushes the string still pending after the last index.
  emit(current);
  emit(end);
  w.finish();
}

}  // namespace qv::image::gif
