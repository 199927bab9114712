// What a node looks like: one of the content primitives (box, cylinder, sphere, plane, spot), a
// triangle mesh given by its vertices (track strips, ramps), or a model from a glTF file, with
// a colour. The renderer reads it; the engine builds and caches the GPU meshes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Vec3.h"
#include "engine/model/ModelLibrary.h"
#include "engine/scene/Component.h"

namespace engine {

enum class MeshShape : int32_t {
  Box = 0,        // unit cube centred on the node
  Cylinder = 1,   // unit diameter, unit height along y, centred
  Sphere = 2,     // unit diameter
  Plane = 3,      // 1 × 1 in x and z, facing +y
  Triangles = 4,  // the `vertices` and `indices` of this component, in the node's space
  Model = 5,      // the `model` file's meshes, tinted by `color`
  Spot = 6        // a round spot 1 wide in x and z facing +y: `alpha` at its centre, fading to
                  // clear at its rim (soft shadows and glows on the ground)
};

class SceneNode;

class MeshRenderer : public Component {
  ENGINE_COMPONENT(MeshRenderer)

 public:
  MeshShape shape = MeshShape::Box;
  Vec3 color{0.8f, 0.8f, 0.8f};  // RGB, each 0..1
  bool visible = true;
  // 0 matte to 1 shiny; the renderer's specular amount.
  float shininess = 0.1f;
  // 1 opaque, below 1 blended over what is behind (blob shadows), 0 not drawn.
  float alpha = 1.0f;
  // For Triangles: positions in the node's space, and 3 indices a triangle, counter-clockwise
  // seen from the front.
  std::vector<Vec3> vertices;
  std::vector<int> indices;
  // For Model: the glTF file below the assets folder. Its moving parts (clips, skins) become
  // child nodes named as in the file, for an Animator to play.
  ModelRef model;

  static void describe(TypeBuilder<MeshRenderer>& t);
  void onCreate() override;
  // Replaces the triangle mesh (shape becomes Triangles); false, with one log line, when an
  // index is out of range or the count is not a multiple of 3.
  bool setMesh(std::vector<Vec3> positions, std::vector<int> triangleIndices);
  // Grows whenever the triangle mesh changes, so the renderer rebuilds its copy.
  uint32_t meshVersion() const { return meshVersion_; }
  // For a Model with moving parts: the scene node of each model node, by index; else empty.
  const std::vector<SceneNode*>& modelNodes() const { return modelNodes_; }

 private:
  bool checkMesh() const;
  uint32_t meshVersion_ = 0;
  std::vector<SceneNode*> modelNodes_;
};

}  // namespace engine
