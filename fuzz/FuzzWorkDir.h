// A fuzz target's own temporary folder: made once, with the subfolders the target writes its
// files into, and removed when the program ends. Named after the target and the process, so
// targets running side by side never share files.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

namespace fuzzing {

class WorkDir {
 public:
  WorkDir(const std::string& target, std::initializer_list<const char*> subfolders)
      : path_(std::filesystem::temp_directory_path() /
              ("getaway-fuzz-" + target + "-" + std::to_string(::getpid()))) {
    for (const char* sub : subfolders) std::filesystem::create_directories(path_ / sub);
  }
  ~WorkDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace fuzzing
