/*
 * Test helper that decodes a whole in-memory GIF with giflib. It copies out the screen size, the
 * global table size and the NETSCAPE loop count. For each frame it also copies the position, size,
 * graphic control fields, raw indices and the RGB colours of those indices.
 */
#pragma once
// Reads a GIF from memory with giflib, frame by frame.

#include <gif_lib.h>

#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace qv::image::gif::testing {

struct DecodedFrame {
  int left = 0, top = 0, width = 0, height = 0;
  // delay, disposal and transparent stay -1 when the frame has no graphic control extension.
  int delay = -1;
  int disposal = -1;
  int transparent = -1;  // the index drawn as nothing, or -1
  std::vector<uint8_t> indices;
  std::vector<uint8_t> rgb;  // the frame's pixels through its local table
};

struct DecodedGif {
  int width = 0, height = 0;
  int global_colours = 0;
  int loop_count = -1;
  std::vector<DecodedFrame> frames;
};

inline std::optional<DecodedGif> decode_with_giflib(std::span<const uint8_t> bytes) {
  struct Source {
    std::span<const uint8_t> bytes;
    size_t pos = 0;
  } source{bytes};
  // giflib's read callback: copies at most n bytes from the current position and returns fewer at
  // the end of the data.
  auto read = [](GifFileType* f, GifByteType* into, int n) -> int {
    auto* s = static_cast<Source*>(f->UserData);
    size_t take = std::min(size_t(n), s->bytes.size() - s->pos);
    std::memcpy(into, s->bytes.data() + s->pos, take);
    s->pos += take;
    return int(take);
  };
  int error = 0;
  GifFileType* gif = DGifOpen(&source, read, &error);
  if (!gif) return std::nullopt;
  // DGifSlurp reads every image and extension; on failure the handle is closed before nothing is
  // returned.
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return std::nullopt;
  }
  DecodedGif out;
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  out.global_colours = gif->SColorMap ? gif->SColorMap->ColorCount : 0;
  // giflib files the extensions before an image with that image.
  auto find_loop = [&](const ExtensionBlock* blocks, int count) {
    for (int e = 0; e + 1 < count; ++e) {
      const auto& a = blocks[e];
      const auto& b = blocks[e + 1];
      // A NETSCAPE2.0 application block is followed by its data sub-block, whose bytes 1 and 2
      // hold the little-endian loop count, 0 meaning forever.
      if (a.Function == APPLICATION_EXT_FUNC_CODE && a.ByteCount == 11 && std::memcmp(a.Bytes, "NETSCAPE2.0", 11) == 0 &&
          b.ByteCount >= 3)
        out.loop_count = b.Bytes[1] | (b.Bytes[2] << 8);
    }
  };
  find_loop(gif->ExtensionBlocks, gif->ExtensionBlockCount);
  // Searched both at file level and in the first image's list; a later match overwrites an earlier
  // one.
  if (gif->ImageCount > 0) find_loop(gif->SavedImages[0].ExtensionBlocks, gif->SavedImages[0].ExtensionBlockCount);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& img = gif->SavedImages[i];
    DecodedFrame f;
    f.left = img.ImageDesc.Left;
    f.top = img.ImageDesc.Top;
    f.width = img.ImageDesc.Width;
    f.height = img.ImageDesc.Height;
    GraphicsControlBlock gcb;
    if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
      f.delay = gcb.DelayTime;
      f.disposal = gcb.DisposalMode;
      f.transparent = gcb.TransparentColor;
    }
    const size_t n = size_t(f.width) * f.height;
    f.indices.assign(img.RasterBits, img.RasterBits + n);
    // Uses the local table, else the global one; an index beyond the table's count reads as black.
    const ColorMapObject* map = img.ImageDesc.ColorMap ? img.ImageDesc.ColorMap : gif->SColorMap;
    for (uint8_t idx : f.indices) {
      const GifColorType c = map && idx < map->ColorCount ? map->Colors[idx] : GifColorType{0, 0, 0};
      f.rgb.insert(f.rgb.end(), {c.Red, c.Green, c.Blue});
    }
    out.frames.push_back(std::move(f));
  }
  DGifCloseFile(gif, &error);
  return out;
}

}  // namespace qv::image::gif::testing
