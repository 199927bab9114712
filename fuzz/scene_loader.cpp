// Fuzzes the content loader with arbitrary scene and template files against the game's whole
// component registry: a file is either loaded or refused with problems that each name the
// file, never anything else.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/support/TempDir.h"
#include "app/registerComponents.h"
#include "engine/platform/Log.h"
#include "engine/scene/ContentLibrary.h"

namespace {

const std::filesystem::path& workDir() {
  // Made once for the whole run, with the folders the fuzzed files go into.
  static const testing_support::TempDir dir;
  static const bool made = [] {
    std::filesystem::create_directories(dir / "templates");
    return true;
  }();
  (void)made;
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
