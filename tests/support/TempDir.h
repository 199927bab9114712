// A fresh, empty folder below the system's temporary folder for one test, removed with the
// object (read-only folders a test leaves behind included), so tests never touch the real
// settings, caches or each other's files.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("getaway-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { removeAll(); }
  // One owner per folder: a copy would remove it while the other still uses it, and an
  // assignment would lose the folder it replaced.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
  // Empties the folder, for a test that starts over.
  void clear() {
    removeAll();
    std::filesystem::create_directories(path_);
  }
  // Writes a file below the folder (making the folders on its way) and gives its path.
  std::filesystem::path write(const std::string& name, std::string_view text) const {
    return writeBytes(name, text.data(), text.size());
  }
  std::filesystem::path write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    return writeBytes(name, reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

 private:
  std::filesystem::path writeBytes(const std::string& name, const char* data, size_t size) const {
    std::filesystem::path p = path_ / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(data, static_cast<std::streamsize>(size));
    return p;
  }
  void removeAll() {
    std::error_code ec;
    // Tests may leave read-only folders behind; make them removable first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }

  std::filesystem::path path_;
};

}  // namespace testing_support
