// Linked into every test program: before any test runs, points the XDG data, cache and
// configuration folders at fresh folders under the system's temporary directory, so that no
// test reads or writes the player's own settings, web cache or configuration (a catalogue
// address there would send tests to that server). The folders go when the program ends.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class TestFolders {
 public:
  TestFolders() {
    std::string pattern = (std::filesystem::temp_directory_path() / "getaway-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      std::fprintf(stderr, "test folders: cannot create %s\n", pattern.c_str());
      std::exit(1);
    }
    root_ = pattern;
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
      const std::filesystem::path dir = root_ / variable;
      std::error_code ec;
      std::filesystem::create_directories(dir, ec);
      setenv(variable, dir.c_str(), 1);
    }
  }
  ~TestFolders() {
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }

 private:
  std::filesystem::path root_;
};

const TestFolders folders;

}  // namespace
