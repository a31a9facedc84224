/*
 * ScratchDir creates a uniquely named directory under the system temporary path when constructed,
 * and removes it with everything inside when destroyed. write_file and read_file move raw bytes to
 * and from files there.
 */
#pragma once
// A private scratch folder per test, standing in for the temporary directory.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace qv::clipboard::testing {

class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qv-clip-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, so tmpl holds the real name afterwards; a
    // failure only marks the test failed.
    if (!::mkdtemp(tmpl.data())) ADD_FAILURE() << "mkdtemp failed";
    path_ = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void write_file(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace qv::clipboard::testing
