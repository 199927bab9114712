// The model cache and the "model" field's codec. Paths are checked to stay below the assets
// folder, as every other content file's are.
#include "engine/model/ModelLibrary.h"

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/model/GltfReader.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/scene/FieldReadContext.h"

namespace engine {

namespace {

// Loads model files through a process-wide cache and connects them to content fields.
// readModelField checks the path, then calls loadModelFile, which returns the cached model or
// reads the file anew. The cache holds weak pointers, so a model lives as long as some ModelRef or
// other caller owns it.
struct CacheEntry {
  std::weak_ptr<const ModelData> model;
  std::filesystem::file_time_type written;
};

std::mutex cacheMutex;
std::map<std::string, CacheEntry>& cache() {
  static std::map<std::string, CacheEntry> entries;
  return entries;
}

// Judges the text alone, part by part, so "a/../b.glb" is refused although it would stay below the
// folder.
bool isBelowAssets(const std::string& text) {
  if (text.empty()) return false;
  const std::filesystem::path p(text);
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

// False is returned just for a value of the wrong type. A bad path or unreadable file is reported
// through `ctx` and still returns true, leaving the model null and the path kept.
bool readModelField(const nlohmann::json& value, void* field, FieldReadContext& ctx) {
  auto& out = *static_cast<ModelRef*>(field);
  out = ModelRef{};
  if (value.is_null()) return true;
  if (!value.is_string()) return false;
  out.path = value.get<std::string>();
  if (out.path.empty()) return true;
  if (!isBelowAssets(out.path)) {
    ctx.problem("\"" + out.path + "\" is not a model file path (a path below the assets folder)");
    ctx.markReported();
    return true;
  }
  std::string error;
  out.model = loadModelFile((ctx.library().assetsDir() / out.path).lexically_normal(), error);
  if (!out.model) {
    ctx.problem(error);
    ctx.markReported();
  }
  return true;
}

void writeModelField(const void* field, nlohmann::json& out) {
  const auto& ref = *static_cast<const ModelRef*>(field);
  out = ref.path.empty() ? nlohmann::json(nullptr) : nlohmann::json(ref.path);
}

}  // namespace

std::shared_ptr<const ModelData> loadModelFile(const std::filesystem::path& file,
                                               std::string& error) {
  std::error_code ec;
  // Read before the contents, so a write during loading leaves an older time in the cache and the
  // next call reads again.
  const auto written = std::filesystem::last_write_time(file, ec);
  if (ec) {
    error = "model file " + file.string() + " not found";
    return nullptr;
  }
  const std::string key = file.string();
  {
    // Held for the look-up but not for the slow read below; two threads may therefore both read a
    // file, and the later one's entry stays.
    std::lock_guard lock(cacheMutex);
    auto it = cache().find(key);
    if (it != cache().end() && it->second.written == written)
      if (auto kept = it->second.model.lock()) return kept;
  }
  auto model = std::make_shared<ModelData>();
  if (!readGltfFile(file, *model, error)) return nullptr;
  std::lock_guard lock(cacheMutex);
  cache()[key] = CacheEntry{model, written};
  return model;
}

// Copying a field shares the loaded model and ignores the node remap, since a ModelRef points to
// no scene nodes.
const FieldCodec& FieldCodecFor<ModelRef>::get() {
  static const FieldCodec codec{"model file path (a .glb below the assets folder) or null",
                                &readModelField, &writeModelField,
                                [](const void* from, void* to, const NodeRemap&) {
                                  *static_cast<ModelRef*>(to) = *static_cast<const ModelRef*>(from);
                                }};
  return codec;
}

}  // namespace engine
