#pragma once
// What the opener accepts: web links (http, https) and local files and
// folders. Everything else is refused before anything is launched.

#include <string>

#include "base/result.h"

namespace qv::plugins {

// Checks a URL: a well-formed http or https URL with a host and no white
// space or control characters. Answers the URL unchanged.
Result<std::string> checked_web_url(const std::string& url);

// Checks a local path (absolute, existing) and answers it normalised.
Result<std::string> checked_local_path(const std::string& path);

// checked_local_path for a path to hand to its default application: a folder
// or a document. A program (a file anyone may execute) or a launcher entry
// (".desktop") is refused, as the default handler would run it.
Result<std::string> checked_document_path(const std::string& path);

// file:// URI of an absolute path, percent-encoded.
std::string file_uri(const std::string& absolute_path);

}  // namespace qv::plugins
