// Models by file, read once and shared while anything uses them, and the content field that
// names one: a MeshRenderer's "model", a path below the assets folder ("models/coin.glb").
// A file that cannot be read is a content error naming the scene or template, the field and
// what is wrong with the model file.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/model/ModelData.h"
#include "engine/scene/Reflection.h"

namespace engine {

// The model a file holds, read on first use and kept while in use; null with `error` set when
// the file is missing or damaged. Any thread may call it.
std::shared_ptr<const ModelData> loadModelFile(const std::filesystem::path& file,
                                               std::string& error);

// A reference to a model file below the assets folder and the model read from it.
struct ModelRef {
  std::string path;                        // as content gave it, "" for none
  std::shared_ptr<const ModelData> model;  // null for none
};

template <>
struct FieldCodecFor<ModelRef> {
  static const FieldCodec& get();
};

}  // namespace engine
