// Fuzzes the content loader's walk of packed content with arbitrary packed bodies behind a
// header that matches the template's text, as a damaged or hand-made packed file would sit in
// the build's packed folder: the template is either loaded or refused with problems that each
// name the file, never anything else; a body the walk cannot take falls back to the text.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "../tests/support/TempDir.h"
#include "app/registerComponents.h"
#include "engine/platform/Log.h"
#include "engine/scene/ContentJson.h"
#include "engine/scene/ContentLibrary.h"

namespace {

const std::filesystem::path& workDir() {
  // Made once for the whole run, with the folders the fuzzed files go into.
  static const testing_support::TempDir dir;
  static const bool made = [] {
    std::filesystem::create_directories(dir / "templates");
    std::filesystem::create_directories(dir / "packed/templates");
    return true;
  }();
  (void)made;
  return dir.path();
}

void write(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The text the packed forms claim to be made from, and their header for it.
const std::string kText = R"({"name": "Fuzzed"})";

const std::string& header() {
  static const std::string head = [] {
    std::string packed;
    if (!engine::packContentJson(kText, nlohmann::json(nullptr), packed)) std::abort();
    packed.pop_back();  // the packed null: the body goes in its place
    return packed;
  }();
  return head;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    engine::Log::setStderrEnabled(false);
    app::registerGameComponents();
    write(workDir() / "templates" / "Fuzzed.json", kText);
    return true;
  }();
  (void)ready;
  write(workDir() / "packed" / "templates" / "Fuzzed.json.pack",
        header() + std::string(reinterpret_cast<const char*>(data), size));

  engine::ContentLibrary library(workDir() / "templates");
  library.setPackedContent(workDir(), workDir() / "packed");
  try {
    (void)library.getTemplate("Fuzzed");
  } catch (const engine::ContentError& e) {
    // The request's own line, then each problem naming the file it is about.
    const auto& problems = e.problems();
    if (problems.size() < 2) std::abort();
    for (size_t i = 1; i < problems.size(); ++i)
      if (problems[i].rfind(workDir().string(), 0) != 0) std::abort();
  }
  return 0;
}
