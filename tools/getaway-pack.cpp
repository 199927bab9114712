// getaway-pack: the build step that packs content files (scenes, templates) so that the game
// reads them without lexing their text. For each JSON file named it writes
// `<packed dir>/<path below the source dir>.pack` (see engine/scene/ContentJson.h). A file that
// does not parse is left unpacked, with its packed form removed: the game then reads the text
// and reports the problem with the file and position, as it would without any packing.
//
//   getaway-pack SOURCE_DIR PACKED_DIR FILE...
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/platform/FileText.h"
#include "engine/scene/ContentJson.h"

namespace fs = std::filesystem;

namespace {

// Writes `bytes` to `file` through a neighbour renamed into place, so that a build stopped
// halfway leaves no cut-short packed form (which the game would ignore anyway); a file that
// already holds these bytes is left alone.
bool writeIfChanged(const fs::path& file, const std::string& bytes, std::string& problem) {
  std::string old, ignored;
  if (engine::readTextFile(file, old, ignored) && old == bytes) return true;
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  fs::path part = file;
  part += ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      problem = "cannot write " + part.string();
      return false;
    }
  }
  fs::rename(part, file, ec);
  if (ec) {
    problem = "cannot rename " + part.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: getaway-pack SOURCE_DIR PACKED_DIR FILE...\n";
    return 2;
  }
  std::error_code ec;
  const fs::path source = fs::absolute(argv[1], ec).lexically_normal();
  const fs::path packedDir = fs::absolute(argv[2], ec).lexically_normal();
  int failures = 0;
  for (int i = 3; i < argc; ++i) {
    const fs::path file = fs::absolute(argv[i], ec).lexically_normal();
    const fs::path rel = file.lexically_relative(source);
    if (rel.empty() || *rel.begin() == "..") {
      std::cerr << "getaway-pack: " << file.string() << " is not below " << source.string() << '\n';
      ++failures;
      continue;
    }
    fs::path packedFile = packedDir / rel;
    packedFile += ".pack";
    std::string text, problem, packed;
    nlohmann::json value;
    if (!engine::readTextFile(file, text, problem) ||
        !engine::parseContentJson(text, value, problem) ||
        !engine::packContentJson(text, value, packed)) {
      if (problem.empty()) problem = "its packed form would not give back the same values";
      std::cerr << "getaway-pack: " << file.string() << ": " << problem << " (left unpacked)\n";
      fs::remove(packedFile, ec);
      continue;
    }
    if (!writeIfChanged(packedFile, packed, problem)) {
      std::cerr << "getaway-pack: " << problem << '\n';
      ++failures;
    }
  }
  return failures ? 1 : 0;
}
