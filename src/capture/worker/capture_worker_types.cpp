/*
 * Gives capture kinds, families and worker errors their display text and maps action names to
 * kinds by exact, case-sensitive lookup.
 */
#include "capture/worker/capture_worker_types.h"

#include <array>

namespace qv::capture {
namespace {

// Indexed by the kind's numeric value, so the names must stay in the enum's declaration order.
constexpr std::array<std::string_view, 11> kKindNames = {
    "Screen", "Window", "Region", "Quick", "Ocr", "Translate", "Beautify", "Gif", "Scroll", "Markup", "Other",
};

}  // namespace

// at() throws std::out_of_range for a value past the last name instead of reading beyond the
// array.
std::string_view to_string(CaptureWorkerKind kind) { return kKindNames.at(static_cast<size_t>(kind)); }

std::optional<CaptureWorkerKind> worker_kind_for_action(std::string_view action) {
  // Mapped by name: the action list orders region before window, the kinds the reverse.
  static constexpr std::array<std::pair<std::string_view, CaptureWorkerKind>, 10> kActions = {{
      {"screen", CaptureWorkerKind::Screen},
      {"region", CaptureWorkerKind::Region},
      {"window", CaptureWorkerKind::Window},
      {"quick", CaptureWorkerKind::Quick},
      {"ocr", CaptureWorkerKind::Ocr},
      {"translate", CaptureWorkerKind::Translate},
      {"beautify", CaptureWorkerKind::Beautify},
      {"gif", CaptureWorkerKind::Gif},
      {"scroll", CaptureWorkerKind::Scroll},
      {"markup", CaptureWorkerKind::Markup},
  }};
  // Linear scan of ten exact names: "gif" gives Gif, while "GIF", "" or "other" give nullopt, so
  // Other has no action name.
  for (const auto& [name, kind] : kActions) {
    if (name == action) return kind;
  }
  return std::nullopt;
}

std::string CaptureFamily::text() const {
  switch (variant_) {
    case Variant::Kind: return std::string(to_string(kind_));
    case Variant::WindowList: return "window-list";
    // Each window gets its own text: window id 42 gives "window-thumbnail-42".
    case Variant::WindowThumbnail: return "window-thumbnail-" + std::to_string(window_id_);
  }
  // Reached only for a value outside the three variants, giving empty text.
  return {};
}

std::string CaptureWorkerError::text() const {
  switch (code) {
    case Code::AdmissionClosed: return "capture admission is closed";
    case Code::FamilyBusy:
      // A missing family leaves the family name empty in the message.
      return "capture family " + (family ? family->text() : std::string()) + " is busy (" + worker_id.str() + ")";
    case Code::UnknownWorker: return "unknown capture worker " + worker_id.str();
    case Code::WorkerJoining: return "capture worker " + worker_id.str() + " is joining";
    // With kCapacity the text reads "capture worker capacity reached (256)".
    case Code::CapacityReached: return "capture worker capacity reached (" + std::to_string(limit) + ")";
    case Code::StartGateFailed: return "capture worker " + worker_id.str() + " could not pass its start gate";
    case Code::RuntimePoisoned: return "capture runtime is poisoned";
    case Code::SupervisorPoisoned: return "capture supervisor is poisoned";
  }
  return {};
}

}  // namespace qv::capture
