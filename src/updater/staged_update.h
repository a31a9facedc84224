#pragma once
// The downloaded program, kept in a new file beside the one it replaces (same
// folder, so the final rename is atomic): created exclusively, owner-only and
// not executable while it is unchecked, and deleted unless installed.

#include <filesystem>
#include <memory>
#include <string_view>

#include "base/result.h"

namespace qv::updater {

class StagedUpdate {
 public:
  // Fails with a text naming the folder when the program's folder cannot be
  // written (an install owned by the package manager, for instance).
  static Result<std::unique_ptr<StagedUpdate>> create(const std::filesystem::path& target);
  ~StagedUpdate();
  StagedUpdate(const StagedUpdate&) = delete;
  StagedUpdate& operator=(const StagedUpdate&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // False on a write error, which write_error() then describes.
  bool write(std::string_view bytes);
  std::string write_error() const;
  // Flushes and closes the file.
  Status finish_writing();
  // Makes the checked file executable, flushes it and renames it over the
  // target, which is the old or the new program at every moment. Call on a
  // file that is still open.
  Status install();

 private:
  StagedUpdate(std::filesystem::path target, std::filesystem::path path, int fd)
      : target_(std::move(target)), path_(std::move(path)), fd_(fd) {}

  std::filesystem::path target_;
  std::filesystem::path path_;
  int fd_ = -1;
  int write_errno_ = 0;
  bool installed_ = false;
};

}  // namespace qv::updater
