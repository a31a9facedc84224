/*
 * Calls each clipboard command arm directly with a request whose responder feeds an Answer, then
 * checks the exact JSON sent back. Refusals come as category objects, a dispatcher argument error
 * as a bare string, and the capability answer ignores its arguments.
 */
#include "clipboard/commands.h"

#include <gtest/gtest.h>

#include <optional>

namespace qv::clipboard {
namespace {

// Captures the one answer of a request.
struct Answer : shell::Responder::Sink {
  std::optional<Json> ok, failure;
  void value(const Json& v) override { ok = v; }
  // A string answer is stored as a JSON string, next to value answers.
  void string(std::string text) override { ok = Json(std::move(text)); }
  void error(const Json& e) override { failure = e; }
};

std::shared_ptr<Answer> call(void (*arm)(shell::Request&), const char* name, Json args) {
  auto answer = std::make_shared<Answer>();
  shell::Request r;
  r.command = name;
  r.args = std::move(args);
  r.responder = shell::Responder(answer);
  arm(r);
  return answer;
}

TEST(ClipboardCommands, RefusalsCarryTheCategoryObject) {
  auto bad_copy = call(copy_image_to_clipboard_arm, "copy_image_to_clipboard",
                       {{"base64Data", "AAAA"}, {"operationId", "not-a-uuid"}});
  ASSERT_TRUE(bad_copy->failure);
  // An id that does not parse is answered with operationId null.
  EXPECT_EQ(bad_copy->failure->dump(),
            R"({"category":"invalidOperationId","operationId":null,"retryable":false,"deliveryAcknowledged":false})");

  auto bad_stop = call(stop_clipboard_operation_arm, "stop_clipboard_operation", {{"operationId", "x"}});
  EXPECT_EQ((*bad_stop->failure)["category"], "invalidOperationId");
  EXPECT_TRUE((*bad_stop->failure)["operationId"].is_null());

  auto unknown = call(stop_clipboard_operation_arm, "stop_clipboard_operation",
                      {{"operationId", "67E55044-10B1-426F-9247-BB680E5FE0C8"}});
  // A well-formed but unregistered id is refused as internal. The id comes back in lowercase
  // although it was sent in uppercase.
  EXPECT_EQ(unknown->failure->dump(),
            R"({"category":"internal","operationId":"67e55044-10b1-426f-9247-bb680e5fe0c8","retryable":false,)"
            R"("deliveryAcknowledged":false})");

  auto missing = call(copy_image_to_clipboard_arm, "copy_image_to_clipboard", Json::object());
  ASSERT_TRUE(missing->failure);
  EXPECT_TRUE(missing->failure->is_string());  // the dispatcher's argument error, before any operation
}

TEST(ClipboardCommands, CapabilityIsConstantWhateverItIsAsked) {
  // An empty argument object and requireAcknowledgedOwner get the same answer.
  for (Json args : {Json::object(), Json{{"requireAcknowledgedOwner", true}}}) {
    auto answer = call(clipboard_image_capability_arm, "clipboard_image_capability", args);
    ASSERT_TRUE(answer->ok);
    EXPECT_EQ(answer->ok->dump(), R"({"supported":true,"ownership":"helperExit","reason":null})");
  }
}

}  // namespace
}  // namespace qv::clipboard
