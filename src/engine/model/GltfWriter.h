// Writes ModelData as a glTF 2.0 binary file (.glb) through tinygltf: what the model tool
// puts in the assets folder, and what tests build their fixtures with. The same bytes come
// out for the same model every time, so a committed file can be compared with its recipe.
#pragma once

#include <string>

#include "engine/model/ModelData.h"

namespace engine {

// The file's bytes; empty, with `error` set, when tinygltf refuses the model.
std::string writeGlb(const ModelData& model, std::string& error);

}  // namespace engine
