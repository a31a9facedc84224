// The save arguments read as a stream, or with the bytes sent apart, give what
// the decoded arguments give: the same values and the dispatcher's own
// refusal texts.
#include <gtest/gtest.h>

#include "editor_outputs/save_args.h"
#include "shell/bridge_payload.h"

namespace qv::editor_outputs {
namespace {

// Hands the reader the raw argument text, as the bridge does when the arguments arrive as a
// stream.
shell::Request streamed(std::string text) {
  shell::Request r;
  r.command = "save_file";
  r.args_text = std::make_shared<const std::string>(std::move(text));
  return r;
}

// The same text parsed into a tree up front by the shell's own decoder.
shell::Request decoded(const std::string& text) {
  shell::Request r;
  r.command = "save_file";
  r.args = *shell::decode_invoke_args(text);
  return r;
}

// As the bridge sends a byte view: its bytes apart, a marker in their place.
shell::Request apart(const std::string& text) {
  shell::Request r = decoded(text);
  // The request stays as decoded when data is missing, not an array, or holds anything but 0 to
  // 255. That way the refusal cases still meet the decoded path's texts.
  auto data = r.args.is_object() ? r.args.find("data") : r.args.end();
  if (data == r.args.end() || !data->is_array()) return r;
  std::vector<uint8_t> bytes;
  for (const auto& b : *data) {
    if (!b.is_number_unsigned() || b.get<uint64_t>() > 255) return r;
    bytes.push_back(b.get<uint8_t>());
  }
  // One byte buffer under the prefix "bytes:x:". The marker below names it with the prefix
  // followed by 0.
  r.byte_args = std::make_shared<shell::ByteArgs>(shell::ByteArgs{"bytes:x:", {std::move(bytes)}});
  *data = "bytes:x:0";
  return r;
}

Result<SaveArgs> read(shell::Request r) { return read_save_args(r); }

// Folds a result into one text so all three paths meet one expectation. Each byte is followed by a
// comma: [0,1,255] prints as "[0,1,255,]".
std::string outcome(const Result<SaveArgs>& r) {
  if (!r.ok()) return "error: " + r.error();
  std::string s = r->path + " [";
  for (auto b : r->data) s += std::to_string(b) + ",";
  return s + "] " + (r->no_replace ? "noReplace" : "replace");
}

// The cases show that a null noReplace means replace and that unknown keys are skipped however
// deep. The path is reported before the data, as in the case with both wrong. Text that is not
// JSON reads as a missing path.
TEST(SaveArgs, StreamAndTreeAgreeOnValuesAndRefusals) {
  const std::string p = "invalid args `path` for command `save_file`: ";
  const std::string d = "invalid args `data` for command `save_file`: ";
  struct Case {
    const char* text;
    std::string expected;
  } cases[] = {
      {R"({"data":[0,1,255],"path":"/x/a.png"})", "/x/a.png [0,1,255,] replace"},
      {R"({"path":"/x/a.png","data":[],"noReplace":true})", "/x/a.png [] noReplace"},
      {R"({"path":"/x","data":[1],"noReplace":null,"other":{"deep":[[1]]}})", "/x [1,] replace"},
      {R"({"data":[1]})", "error: " + p + "command save_file missing required key path"},
      {R"({"path":5,"data":"nope"})", "error: " + p + "invalid type: integer `5`, expected a string"},
      {R"({"path":"/x"})", "error: " + d + "command save_file missing required key data"},
      {R"({"path":"/x","data":"AAE="})", "error: " + d + "invalid type: string \"AAE=\", expected a sequence"},
      {R"({"path":"/x","data":{"0":1}})", "error: " + d + "invalid type: map, expected a sequence"},
      {R"({"path":"/x","data":[1,256]})", "error: " + d + "invalid value: integer `256`, expected u8"},
      {R"({"path":"/x","data":[-1]})", "error: " + d + "invalid value: integer `-1`, expected u8"},
      {R"({"path":"/x","data":[1.5]})", "error: " + d + "invalid type: floating point `1.5`, expected u8"},
      {R"({"path":"/x","data":[[1]]})", "error: " + d + "invalid type: sequence, expected u8"},
      {R"({"path":"/x","data":[1],"noReplace":"yes"})",
       "error: invalid args `noReplace` for command `save_file`: invalid type: string \"yes\", expected a boolean"},
      {R"(not json)", "error: " + p + "command save_file missing required key path"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(read(streamed(c.text))), c.expected) << "streamed " << c.text;
    EXPECT_EQ(outcome(read(decoded(c.text))), c.expected) << "decoded " << c.text;
    EXPECT_EQ(outcome(read(apart(c.text))), c.expected) << "apart " << c.text;
  }
}

TEST(SaveArgs, TheStreamReservesABoundedBufferAndRefusesDeepNesting) {
  auto small = read(streamed(R"({"path":"/x","data":[1,2]})"));
  ASSERT_TRUE(small.ok());
  // The capacity is kReserveBytes even for two bytes, so the reserve is a fixed size rather than
  // one taken from the input.
  EXPECT_EQ(small->data.capacity(), kReserveBytes);

  // 200 nested brackets under an unrelated key still pass the 128-level limit and are refused.
  std::string deep = R"({"path":"/x","data":[1],"z":)" + std::string(200, '[') + std::string(200, ']') + "}";
  auto refused = read(streamed(deep));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Message nested deeper than 128 levels");

  shell::Request raw;
  raw.command = "save_file";
  // A raw bytes payload carries no keys, so the path, read first, is refused.
  raw.raw = std::vector<uint8_t>{1, 2};
  EXPECT_EQ(read_save_args(raw).error(),
            "invalid args `path` for command `save_file`: command save_file expected a value for key path but the "
            "IPC call used a bytes payload");
}

}  // namespace
}  // namespace qv::editor_outputs
