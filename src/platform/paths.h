#pragma once
// Where the application keeps its files on Linux: the XDG data home for local
// application data, the XDG user directories for Desktop and Pictures, and a
// private per-user directory in place of a shared temporary folder.

#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"

namespace qv::platform {

// The environment the lookups read; tests pass their own.
struct PathEnv {
  std::optional<std::string> home;
  std::optional<std::string> xdg_data_home;
  std::optional<std::string> xdg_config_home;
  std::optional<std::string> xdg_runtime_dir;
  std::optional<std::string> tmpdir;  // $TMPDIR
  static PathEnv from_process();
};

// $XDG_DATA_HOME (when absolute), else ~/.local/share.
Result<std::filesystem::path> data_home(const PathEnv& env);
// data_home joined with the application identifier "app.quorvane"; not created.
Result<std::filesystem::path> app_local_data_dir(const PathEnv& env);
Result<std::filesystem::path> app_local_data_dir();

enum class UserDir { Desktop, Pictures };
// From user-dirs.dirs in the XDG config home; without an entry the usual
// default under the home folder. nullopt when no home folder is known.
std::optional<std::filesystem::path> user_dir(UserDir which, const PathEnv& env);
std::optional<std::filesystem::path> user_dir(UserDir which);

// The private per-user directory used wherever the system temporary directory
// is meant: $XDG_RUNTIME_DIR/quorvane when the runtime dir is usable (ours,
// mode 0700), else quorvane-<euid> in $TMPDIR (when absolute) or in
// fallback_root. Made private as ensure_private_dir does.
Result<std::filesystem::path> private_temp_dir(const PathEnv& env, const std::filesystem::path& fallback_root = "/tmp");
// The process's directory, resolved once.
Result<std::filesystem::path> private_temp_dir();

// The one rule for a folder of ours that others must not enter: created 0700
// when missing; an existing one must be a real folder (not a link) owned by
// this user, and is set back to 0700 when its mode lets others in. Anything
// else is refused.
Result<std::filesystem::path> ensure_private_dir(const std::filesystem::path& dir);

// Checks that an existing directory is a real directory owned by this user
// with mode bits allowing nobody else in.
Status check_private_dir(const std::filesystem::path& dir);

// Creates dir and its missing parents with mode 0700 (existing ones are left
// as they are). For the application's data folder.
Status create_dirs_0700(const std::filesystem::path& dir);

// Creates a new file exclusively (fails when the name exists, never follows a
// link), mode 0600. Returns the open descriptor.
Result<int> create_private_file(const std::filesystem::path& path);

}  // namespace qv::platform
