// Reads glTF 2.0 binary files (.glb) into ModelData through tinygltf, and checks everything
// the engine relies on: accessors inside their buffers, indices inside their meshes, joints
// inside their skins, at most kMaxModelJoints joints a skin, triangle lists only. Used by the
// model library at content load, by tests and by the model tool's check mode; needs no GL.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/model/ModelData.h"

namespace engine {

// Largest texture side accepted, pixels; a bigger picture is refused before decoding.
constexpr int kMaxModelTextureSide = 2048;

// True with `out` filled; false with `error` naming `sourceName` and what is wrong with it
// ("models/car.glb: accessor 3 reads past the end of buffer view 2"). Files named by URIs are
// never opened: a model is one self-contained binary file.
bool readGltf(std::string_view bytes, const std::string& sourceName, ModelData& out,
              std::string& error);
// The same for a file on disk; a missing or unreadable file is an error naming it.
bool readGltfFile(const std::filesystem::path& file, ModelData& out, std::string& error);

}  // namespace engine
