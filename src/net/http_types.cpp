/*
 * Turns a failure into the words shown to users. The stage alone picks the phrase, and only the
 * stages tied to reaching a URL append that URL.
 */
#include "net/http_types.h"

namespace qv::net {

std::string describe(FailureKind kind) {
  switch (kind) {
    case FailureKind::Builder: return "builder error";
    // Connect and Timeout share Send's words, so the text does not tell them apart; only the kind
    // does.
    case FailureKind::Connect:
    case FailureKind::Timeout:
    case FailureKind::Send: return "error sending request";
    case FailureKind::Redirect: return "error following redirect";
    case FailureKind::Body: return "request or response body error";
    case FailureKind::Decode: return "error decoding response body";
  }
  // Reached only for a value outside the listed enumerators.
  return "error sending request";
}

std::string describe(const Failure& failure) {
  std::string words = describe(failure.kind);
  switch (failure.kind) {
    case FailureKind::Connect:
    case FailureKind::Timeout:
    case FailureKind::Send:
    case FailureKind::Redirect: return words + " for url (" + failure.url + ")";
    default: return words;
  }
}

}  // namespace qv::net
