/*
 * Tests the helper side of a clipboard copy: the argument scanner, the report lines and their
 * parser, the bitmap form, and run_helper_child end to end. The end-to-end cases write a real
 * payload into a scratch directory with create_payload_file and build its command line with
 * helper_command_line. They read the child's report back from a temporary stream, while
 * RecordingClipboard takes the delivery.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "clipboard/bitmap.h"
#include "clipboard/helper_args.h"
#include "clipboard/helper_child.h"
#include "clipboard/helper_process.h"
#include "clipboard/payload_file.h"
#include "png_fixture.h"
#include "temp_dir.h"

namespace qv::clipboard {
namespace {

namespace fs = std::filesystem;
using testing::make_png;
using testing::read_file;
using testing::ScratchDir;
using testing::write_file;

const Uuid kId = *Uuid::parse("67e55044-10b1-426f-9247-bb680e5fe0c8");
// The report is one JSON line naming the operation in its lowercase form.
const std::string kReady = R"({"event":"ready","operationId":"67e55044-10b1-426f-9247-bb680e5fe0c8"})" "\n";

std::string failed_ack(const char* category) {
  return std::string(R"({"event":"failed","operationId":"67e55044-10b1-426f-9247-bb680e5fe0c8","category":")") +
         category + "\"}\n";
}

TEST(HelperArgs, ScanAcceptsAnyOrderAndRefusesEachFaultWithItsCategory) {
  using Args = std::vector<std::string>;
  const std::string id = kId.str();
  struct Case {
    Args args;
    std::optional<Category> failure;
  };
  // The first case gives the options in another order; the second gives an uppercase urn:uuid that
  // still parses to kId. A dangling --operation-id is refused as InvalidOperationId, while a
  // dangling --png or any repeated, malformed or unknown argument is InvalidPayload.
  const Case cases[] = {
      {{"q", "--png", "/t/p", "--payload-identity", "1:2", "--operation-id", id, "--clipboard-helper"}, std::nullopt},
      {{"q", "--clipboard-helper", "--operation-id", "urn:uuid:67E55044-10B1-426F-9247-BB680E5FE0C8", "--png", "/p",
        "--payload-identity", "1:2", "--require-acknowledged-owner"},
       std::nullopt},
      {{"q", "--clipboard-helper", "--operation-id", id, "--png", "/p", "--payload-identity", "1:2",
        "--require-acknowledged-owner", "--require-acknowledged-owner"},
       Category::InvalidPayload},
      {{"q", "--clipboard-helper", "--clipboard-helper", "--operation-id", id, "--png", "/p", "--payload-identity",
        "1:2"},
       Category::InvalidPayload},
      {{"q", "--clipboard-helper", "--operation-id", "nope", "--png", "/p", "--payload-identity", "1:2"},
       Category::InvalidOperationId},
      {{"q", "--clipboard-helper", "--operation-id", id, "--operation-id", id, "--png", "/p", "--payload-identity",
        "1:2"},
       Category::InvalidOperationId},
      {{"q", "--clipboard-helper", "--png", "/p", "--payload-identity", "1:2"}, Category::InvalidOperationId},
      {{"q", "--clipboard-helper", "--operation-id", id, "--payload-identity", "1:2"}, Category::InvalidPayload},
      {{"q", "--clipboard-helper", "--operation-id", id, "--png", "/p"}, Category::InvalidPayload},
      {{"q", "--clipboard-helper", "--operation-id", id, "--png", "/p", "--payload-identity", "1:-2"},
       Category::InvalidPayload},
      {{"q", "--clipboard-helper", "--operation-id", id, "--png", "/p", "--payload-identity", "1:2", "--extra"},
       Category::InvalidPayload},
      {{"q", "--clipboard-helper", "--operation-id", id, "--png", "/p", "--payload-identity", "1:2", "\xff"},
       Category::InvalidPayload},
      {{"q", "--clipboard-helper", "--operation-id", id, "--png"}, Category::InvalidPayload},
      {{"q", "--clipboard-helper", "--png", "/p", "--payload-identity", "1:2", "--operation-id"},
       Category::InvalidOperationId},
  };
  // The joined arguments label each failure so the failing case can be found.
  for (const auto& c : cases) {
    auto r = scan_helper_args(c.args);
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    if (!c.failure) {
      ASSERT_TRUE(r.ok()) << joined;
      EXPECT_EQ(r->operation_id, kId);
    } else {
      ASSERT_FALSE(r.ok()) << joined;
      EXPECT_EQ(r.error(), *c.failure) << joined;
    }
  }
}

TEST(HelperArgs, AckAndCommandLineAreExact) {
  EXPECT_EQ(ack_line(kId, std::nullopt), kReady);
  EXPECT_EQ(ack_line(kId, Category::PermissionDenied), failed_ack("permissionDenied"));
  EXPECT_EQ(helper_command_line("/usr/bin/q", kId, "/t/p", {3, 4}, false),
            (std::vector<std::string>{"/usr/bin/q", "--clipboard-helper", "--operation-id", kId.str(), "--png", "/t/p",
                                      "--payload-identity", "3:4"}));
  // Only the owner requirement adds an argument, and it goes last.
  EXPECT_EQ(helper_command_line("q", kId, "/t/p", {3, 4}, true).back(), "--require-acknowledged-owner");
}

TEST(HelperReport, OnlyAnExactReportOfThisOperationCounts) {
  using K = PollResult::Kind;
  const std::string id = kId.str();
  struct Case {
    std::string line;
    K kind;
    Category category = Category::Internal;
  };
  // Surrounding whitespace with a null category, and an array of event, id and category, are
  // accepted. A failure without a category, an extra or repeated key, another event, a wrongly
  // cased category or trailing characters read as UnexpectedEof. An uppercase or foreign id reads
  // as WrongOperationId.
  const Case cases[] = {
      {kReady, K::Ready},
      {R"( {"event":"ready","operationId":")" + id + R"(","category":null} )" "\n", K::Ready},
      {R"(["ready",")" + id + R"(",null])" "\n", K::Ready},
      {failed_ack("nativeFailure"), K::Failed, Category::NativeFailure},
      {failed_ack("unsupported"), K::Failed, Category::Unsupported},
      {R"({"event":"failed","operationId":")" + id + R"("})" "\n", K::Failed, Category::UnexpectedEof},
      {R"({"event":"ready","operationId":")" + id + R"(","category":"busy"})" "\n", K::Failed, Category::UnexpectedEof},
      {R"({"event":"ready","operationId":")" + id + R"(","extra":1})" "\n", K::Failed, Category::UnexpectedEof},
      {R"({"event":"ready","event":"ready","operationId":")" + id + R"("})" "\n", K::Failed, Category::UnexpectedEof},
      {R"({"event":"done","operationId":")" + id + R"("})" "\n", K::Failed, Category::UnexpectedEof},
      {R"({"event":"failed","operationId":")" + id + R"(","category":"Busy"})" "\n", K::Failed, Category::UnexpectedEof},
      {kReady.substr(0, kReady.size() - 1) + "x\n", K::Failed, Category::UnexpectedEof},
      {R"({"event":"ready","operationId":"67E55044-10B1-426F-9247-BB680E5FE0C8"})" "\n", K::Failed,
       Category::WrongOperationId},
      {R"({"event":"ready","operationId":")" + Uuid::random().str() + R"("})" "\n", K::Failed,
       Category::WrongOperationId},
  };
  for (const auto& c : cases) {
    auto r = read_helper_event(c.line, kId);
    EXPECT_EQ(r.kind, c.kind) << c.line;
    // The category is compared only for Failed cases.
    if (c.kind == K::Failed) {
      EXPECT_EQ(r.category, c.category) << c.line;
    }
  }
}

TEST(BitmapForm, HeaderMasksAndBottomUpBgraRows) {
  // A 1×2 image: row 0 holds {1,2,3,4} and row 1 holds {5,6,7,8}.
  image::RgbaImage img(1, 2);
  img.pixels = {1, 2, 3, 4, 5, 6, 7, 8};
  auto bmp = encode_bitmap_v5(img);
  // 14 header bytes, a 124-byte info header and 8 pixel bytes make 146 in all, with pixels
  // starting at 138 as u32(10) shows.
  ASSERT_EQ(bmp.size(), 14u + 124 + 8);
  // Reads four bytes little-endian.
  auto u32 = [&](size_t at) { return uint32_t(bmp[at]) | bmp[at + 1] << 8 | bmp[at + 2] << 16 | uint32_t(bmp[at + 3]) << 24; };
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(u32(10), 138u);
  EXPECT_EQ(u32(14), 124u);
  EXPECT_EQ(u32(14 + 16), 3u);  // bit fields
  EXPECT_EQ(u32(14 + 40), 0x00FF0000u);
  EXPECT_EQ(u32(14 + 52), 0xFF000000u);
  EXPECT_EQ(u32(14 + 56), 0x73524742u);
  EXPECT_EQ(u32(14 + 108), 4u);
  // Rows come bottom-up and each pixel goes from RGBA to BGRA: row 1's {5,6,7,8} becomes {7,6,5,8}
  // and comes first.
  EXPECT_EQ(std::vector<uint8_t>(bmp.begin() + 138, bmp.end()), (std::vector<uint8_t>{7, 6, 5, 8, 3, 2, 1, 4}));
}

class RecordingClipboard : public ImageClipboard {
 public:
  // The image and PNG are recorded and counted even when the put then fails.
  Status put(image::RgbaImage image, std::vector<uint8_t> png) override {
    ++calls;
    last_image = std::move(image);
    last_png = std::move(png);
    if (fail) return Err_text("clipboard busy");
    return {};
  }
  int calls = 0;
  bool fail = false;
  image::RgbaImage last_image;
  std::vector<uint8_t> last_png;
};

class HelperChildTest : public ::testing::Test {
 protected:
  ScratchDir scratch_;
  RecordingClipboard clipboard_;

  // Writes a payload the way the core does and answers its argument list.
  // The file stays open as the core keeps it, so its inode is not reused.
  std::vector<std::string> payload(const std::vector<uint8_t>& bytes, fs::path* path = nullptr) {
    auto file = create_payload_file(scratch_.path(), kId, bytes);
    EXPECT_TRUE(file.ok());
    if (path) *path = file->path();
    auto args = helper_command_line("q", kId, file->path().string(), file->identity(), false);
    held_.push_back(std::move(file).value());
    return args;
  }
  std::vector<PayloadFile> held_;

  // The child writes its report to a temporary stream, which is rewound and read in full.
  std::pair<int, std::string> run(const std::vector<std::string>& args) {
    std::FILE* out = std::tmpfile();
    int code = run_helper_child(args, scratch_.path(), clipboard_, out);
    std::rewind(out);
    std::string text;
    char buf[256];
    while (size_t n = std::fread(buf, 1, sizeof buf, out)) text.append(buf, n);
    std::fclose(out);
    return {code, text};
  }
};

TEST_F(HelperChildTest, DeliversTheExactBytesAndLeavesNoFile) {
  // Two 16-bit grey samples. The delivered pixels keep the high bytes 0x80 = 128 and 0xFF = 255,
  // repeated into red, green and blue with opaque alpha.
  auto png = make_png(2, 1, 0, 16, {0x8000, 0xFFFF});
  fs::path path;
  auto [code, out] = run(payload(png, &path));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out, kReady);
  EXPECT_FALSE(fs::exists(path));
  // The clipboard gets the payload's PNG bytes unchanged.
  EXPECT_EQ(clipboard_.last_png, png);
  EXPECT_EQ(clipboard_.last_image.pixels, (std::vector<uint8_t>{128, 128, 128, 255, 255, 255, 255, 255}));
}

TEST_F(HelperChildTest, FailuresReportTheirCategoryAndDisposeOfWhatIsProvenOurs) {
  auto png = make_png(1, 1, 6, 8, {1, 2, 3, 4});
  {  // an unknown option: refused, but the payload is still ours to remove
    fs::path path;
    auto args = payload(png, &path);
    args.push_back("--bogus");
    auto [code, out] = run(args);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(out, failed_ack("invalidPayload"));
    EXPECT_FALSE(fs::exists(path));
  }
  {  // no identity: nothing proves the file is ours, so it stays
    fs::path path;
    auto args = payload(png, &path);
    // Drops --payload-identity and its value, the last two arguments when no owner requirement is
    // added.
    args.resize(args.size() - 2);
    auto [code, out] = run(args);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(out, failed_ack("invalidPayload"));
    EXPECT_EQ(read_file(path).size(), png.size());
    fs::remove(path);
  }
  {  // no usable operation id: no report at all
    fs::path path;
    auto args = payload(png, &path);
    // Index 3 is the value after --operation-id in helper_command_line's order.
    args[3] = "not-a-uuid";
    auto [code, out] = run(args);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(out, "");
    fs::remove(path);
  }
  {  // a replaced file under the same name is refused and left alone
    fs::path path;
    auto args = payload(png, &path);
    // Removing and rewriting gives the same name a new file, whose identity no longer matches the
    // one in the arguments.
    fs::remove(path);
    write_file(path, std::string(png.begin(), png.end()));
    auto [code, out] = run(args);
    EXPECT_EQ(out, failed_ack("invalidPayload"));
    EXPECT_EQ(read_file(path).size(), png.size());
    fs::remove(path);
  }
  {  // a PNG over the pixel limit: emptied and deleted before the refusal
    fs::path path;
    // 20000 × 10000 is 200,000,000 pixels, above kMaxPixels of 134,217,728.
    auto huge = testing::png_header(20000, 10000, 8, 6);
    auto [code, out] = run(payload(huge, &path));
    EXPECT_EQ(out, failed_ack("invalidPayload"));
    EXPECT_FALSE(fs::exists(path));
  }
  {  // the clipboard refuses: the file is already gone
    // fail stays set, but this is the last case.
    clipboard_.fail = true;
    fs::path path;
    auto [code, out] = run(payload(png, &path));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(out, failed_ack("nativeFailure"));
    EXPECT_FALSE(fs::exists(path));
  }
  // Only the last case reaches the clipboard; every earlier one is refused before put.
  EXPECT_EQ(clipboard_.calls, 1);
}

}  // namespace
}  // namespace qv::clipboard
