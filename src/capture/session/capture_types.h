#pragma once
// The vocabulary the capture coordinator shares with the pages and the capture
// commands: enumerations with their text and JSON names, rectangles, and the
// continuations that identify one capture.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "base/uuid.h"
#include "command/json_read.h"

namespace qv::capture {

enum class CapturePhase : uint8_t { Delayed, Capturing, Selecting, Annotating, Finalizing, PendingIndeterminate, Cancelled };
enum class CaptureAction : uint8_t { Screen, Region, Window, Quick, Ocr, Translate, Beautify, Gif, Scroll, Markup };
// The first nine actions; same indices as CaptureAction.
enum class LegacyCaptureAction : uint8_t { Screen, Region, Window, Quick, Ocr, Translate, Beautify, Gif, Scroll };
enum class DeliveryOutcome : uint8_t { Delivered, DeliveryFailed, StartupFailed, PermissionDenied };
enum class CleanupStep : uint8_t { ClearOverlayBytes, RemovePayload, StopCaptureWorker, RestoreFocus };
enum class MarkupCompletionKind : uint8_t { Copy, Save };

// Text names ("Capturing") appear in error texts and traces; JSON names
// ("capturing") on the wire.
std::string_view text_name(CapturePhase v);
std::string_view text_name(CaptureAction v);
std::string_view text_name(LegacyCaptureAction v);
std::string_view text_name(DeliveryOutcome v);
std::string_view text_name(CleanupStep v);
std::string_view text_name(MarkupCompletionKind v);
std::string_view json_name(CapturePhase v);
std::string_view json_name(CaptureAction v);
std::string_view json_name(LegacyCaptureAction v);
std::string_view json_name(DeliveryOutcome v);
std::string_view json_name(CleanupStep v);
std::string_view json_name(MarkupCompletionKind v);

inline CaptureAction to_capture_action(LegacyCaptureAction a) { return static_cast<CaptureAction>(a); }
std::optional<LegacyCaptureAction> to_legacy_action(CaptureAction a);  // none for Markup

struct PixelRect {
  uint32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

struct SourceBounds {
  uint32_t width = 0, height = 0;
  bool operator==(const SourceBounds&) const = default;
};

struct CaptureContinuation {
  Uuid request_id;
  Uuid session_id;
  CaptureAction action = CaptureAction::Screen;
  bool operator==(const CaptureContinuation&) const = default;
};

struct LegacyCaptureContinuation {
  Uuid request_id;
  Uuid session_id;
  LegacyCaptureAction action = LegacyCaptureAction::Screen;
  bool operator==(const LegacyCaptureContinuation&) const = default;
  CaptureContinuation as_capture() const { return {request_id, session_id, to_capture_action(action)}; }
};

// Text forms used inside error texts: PixelRect { x: 0, y: 0, width: 10, height: 20 }
std::string text_form(const PixelRect& r);
std::string text_form(const SourceBounds& b);
// A text between double quotes with backslash escapes.
std::string quoted_text(std::string_view text);

Json to_json(CapturePhase v);
Json to_json(CaptureAction v);
Json to_json(LegacyCaptureAction v);
Json to_json(DeliveryOutcome v);
Json to_json(CleanupStep v);
Json to_json(MarkupCompletionKind v);
Json to_json(const PixelRect& r);
Json to_json(const SourceBounds& b);
Json to_json(const CaptureContinuation& c);
Json to_json(const LegacyCaptureContinuation& c);

}  // namespace qv::capture

namespace qv::command {

// Enumerations read from their JSON name as a string, or from an object whose
// single key is the name and whose value is null.
template <>
struct JsonReader<capture::CapturePhase> { static Result<capture::CapturePhase> read(const Json& v); };
template <>
struct JsonReader<capture::CaptureAction> { static Result<capture::CaptureAction> read(const Json& v); };
template <>
struct JsonReader<capture::LegacyCaptureAction> { static Result<capture::LegacyCaptureAction> read(const Json& v); };
template <>
struct JsonReader<capture::DeliveryOutcome> { static Result<capture::DeliveryOutcome> read(const Json& v); };
template <>
struct JsonReader<capture::MarkupCompletionKind> { static Result<capture::MarkupCompletionKind> read(const Json& v); };
// Records read from an array in field order or from an object by key.
template <>
struct JsonReader<capture::PixelRect> { static Result<capture::PixelRect> read(const Json& v); };
template <>
struct JsonReader<capture::CaptureContinuation> { static Result<capture::CaptureContinuation> read(const Json& v); };
template <>
struct JsonReader<capture::LegacyCaptureContinuation> {
  static Result<capture::LegacyCaptureContinuation> read(const Json& v);
};

}  // namespace qv::command
