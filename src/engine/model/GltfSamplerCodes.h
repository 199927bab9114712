// The numbers glTF files use for a sampler's filters and wrap modes (the GL enumerants), each
// beside the engine's setting. The reader turns codes into settings and the writer back.
#pragma once

#include <utility>

#include "engine/model/ModelData.h"

namespace engine::gltf {

inline constexpr std::pair<int, ModelFilter> kMagFilters[] = {
    {9728, ModelFilter::Nearest},
    {9729, ModelFilter::Linear},
};
inline constexpr std::pair<int, ModelFilter> kMinFilters[] = {
    {9728, ModelFilter::Nearest},
    {9729, ModelFilter::Linear},
    {9984, ModelFilter::NearestMipmapNearest},
    {9985, ModelFilter::LinearMipmapNearest},
    {9986, ModelFilter::NearestMipmapLinear},
    {9987, ModelFilter::LinearMipmapLinear},
};
inline constexpr std::pair<int, ModelWrap> kWraps[] = {
    {10497, ModelWrap::Repeat},
    {33071, ModelWrap::ClampToEdge},
    {33648, ModelWrap::MirroredRepeat},
};

// The code of a setting, for the writer; every setting has one.
template <typename T, size_t N>
constexpr int codeOf(T setting, const std::pair<int, T> (&codes)[N]) {
  for (const auto& [code, s] : codes)
    if (s == setting) return code;
  return codes[0].first;
}

}  // namespace engine::gltf
