// Fuzzes the content loader with arbitrary scene and template files against the game's whole
// component registry: a file is either loaded or refused with problems that each name the
// file, never anything else.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "app/registerComponents.h"
#include "engine/platform/Log.h"
#include "engine/scene/ContentLibrary.h"

namespace {

// The folder the fuzzed files are written to, removed when the program ends.
class WorkDir {
 public:
  WorkDir()
      : path_(std::filesystem::temp_directory_path() /
              ("getaway-fuzz-scene-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_ / "templates");
  }
  ~WorkDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const std::filesystem::path& workDir() {
  static const WorkDir dir;
  return dir.path();
}

void write(const std::filesystem::path& file, const uint8_t* data, size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Each problem starts with the file it is about: the scene or one of its templates.
void checkProblems(const engine::ContentError& e) {
  if (e.problems().empty()) std::abort();
  for (const std::string& p : e.problems())
    if (p.rfind(workDir().string(), 0) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    engine::Log::setStderrEnabled(false);
    app::registerGameComponents();
    return true;
  }();
  (void)ready;
  const auto scene = workDir() / "scene.json";
  const auto templateFile = workDir() / "templates" / "Fuzzed.json";
  write(scene, data, size);
  write(templateFile, data, size);

  // The same bytes as a scene and as a template.
  engine::ContentLibrary library(workDir() / "templates");
  try {
    engine::LoadedScene loaded = library.readScene(scene);
    (void)loaded;
  } catch (const engine::ContentError& e) {
    checkProblems(e);
  }
  try {
    (void)library.getTemplate("Fuzzed");
  } catch (const engine::ContentError& e) {
    if (e.problems().empty()) std::abort();
  }
  return 0;
}
