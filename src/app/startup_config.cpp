/*
 * Reads and writes the JSON file that holds the start-minimized flag. read_startup_config parses
 * the text strictly. It watches the parse events to count top-level "start_minimized" keys,
 * because the parsed object keeps only one value per key. startup_config_path resolves the data
 * folder and creates it. Writers go through a temporary file and a rename, and readers turn every
 * failure into false. The command arm only writes; reading happens through read_start_minimized.
 */
#include "app/startup_config.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "base/json.h"
#include "command/command.h"
#include "platform/paths.h"

namespace qv::app {
namespace fs = std::filesystem;

Result<StartupConfig> read_startup_config(std::string_view text) {
  // depth counts the objects and arrays open at each event. Only keys at depth 1, the outermost
  // object, are counted: in {"other": {"start_minimized": 1}} the inner key arrives at depth 2 and
  // is ignored.
  int depth = 0;
  int occurrences = 0;
  auto watch = [&](int d, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
      case Json::parse_event_t::array_start:
        ++depth;
        break;
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        --depth;
        break;
      case Json::parse_event_t::key:
        // Duplicates are visible only here. The parsed object keeps a single value, so without
        // this count {"start_minimized": true, "start_minimized": true} would be accepted.
        if (depth == 1 && parsed == "start_minimized") ++occurrences;
        break;
      default:
        break;
    }
    (void)d;
    // Returning true keeps every parsed element; the callback only observes.
    return true;
  };
  // With exceptions off, malformed text, including text after the closing brace, yields a
  // discarded value instead of throwing.
  Json value = Json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false);
  if (value.is_discarded()) return Err{std::string("invalid JSON")};
  if (!value.is_object()) return Err{std::string("expected an object")};
  if (occurrences > 1) return Err{std::string("duplicate field `start_minimized`")};
  StartupConfig config;
  auto it = value.find("start_minimized");
  // A missing key leaves the default false. A present key with a non-boolean value, such as the
  // string "true", fails the whole read.
  if (it != value.end()) {
    if (!it->is_boolean()) return Err{std::string("start_minimized must be a boolean")};
    config.start_minimized = it->get<bool>();
  }
  return config;
}

Result<fs::path> startup_config_path(const Result<fs::path>& data_dir) {
  if (!data_dir.ok()) return Err{"No app data dir: " + data_dir.error()};
  if (auto made = platform::create_dirs_0700(*data_dir); !made.ok())
    return Err{"Failed to create data dir: " + made.error()};
  return *data_dir / kStartupConfigFile;
}

Result<fs::path> startup_config_path() { return startup_config_path(platform::app_local_data_dir()); }

std::string startup_config_text(const StartupConfig& config) {
  // For true this yields "{\n  \"start_minimized\": true\n}", which read_startup_config accepts.
  return std::string("{\n  \"start_minimized\": ") + (config.start_minimized ? "true" : "false") + "\n}";
}

Status write_startup_config_in(const Result<fs::path>& data_dir, const StartupConfig& config) {
  auto path = startup_config_path(data_dir);
  if (!path.ok()) return Err{path.error()};
  // The temporary file sits beside the target, so the rename stays in one folder. The process id
  // suffix keeps two processes from sharing a temporary name.
  const fs::path temp = path->string() + ".tmp-" + std::to_string(::getpid());
  const std::string text = startup_config_text(config);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    // The check comes after flush, so it catches a failure in either the write or the flush. The
    // partial temporary file is removed before returning.
    if (!out) {
      const std::string cause = std::strerror(errno);
      std::error_code ignored;
      fs::remove(temp, ignored);
      return Err{"Failed to write config: " + cause};
    }
  }
  std::error_code ec;
  // The rename replaces any existing file in one step, which is what lets readers see either the
  // whole old text or the whole new text.
  fs::rename(temp, *path, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return Err{"Failed to write config: " + ec.message()};
  }
  return {};
}

void set_start_minimized_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(value, args.get<bool>("value"));
  auto written = write_startup_config_in(platform::app_local_data_dir(), StartupConfig{value});
  if (!written.ok()) return command::answer_text_error(request, written.error());
  command::answer_null(request);
}

bool read_start_minimized_in(const Result<fs::path>& data_dir) {
  auto path = startup_config_path(data_dir);
  if (!path.ok()) return false;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  // Only read errors fail here. An empty file reaches the parser as empty text, is rejected as
  // invalid JSON, and so gives false.
  if (in.bad()) return false;
  auto config = read_startup_config(text.str());
  // Any parse failure counts as not minimized.
  return config.ok() && config->start_minimized;
}

bool read_start_minimized() { return read_start_minimized_in(platform::app_local_data_dir()); }

}  // namespace qv::app
