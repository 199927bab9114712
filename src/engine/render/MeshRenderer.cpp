// Mesh data checks; drawing lives in the renderer.
#include "engine/render/MeshRenderer.h"

#include "engine/model/ModelNodes.h"
#include "engine/platform/Log.h"
#include "engine/scene/SceneNode.h"

namespace engine {

// Names the fields that content can set and checks a component's triangle lists before they are
// drawn. Both onCreate, for lists already set by then, and setMesh, for later changes, go through
// checkMesh and empty lists that fail. Writing to the public lists directly runs no check and
// leaves meshVersion_ unchanged.
ENGINE_DEFINE_COMPONENT(MeshRenderer)

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
  t.field<&MeshRenderer::shape>("shape")
      .field<&MeshRenderer::color>("color")
      .field<&MeshRenderer::visible>("visible")
      .field<&MeshRenderer::shininess>("shininess")
      .field<&MeshRenderer::alpha>("alpha")
      .field<&MeshRenderer::vertices>("vertices")
      .field<&MeshRenderer::indices>("indices")
      .field<&MeshRenderer::model>("model");
}

// Stops at the first fault, so a call logs at most one line. An empty index list passes.
bool MeshRenderer::checkMesh() const {
  if (indices.size() % 3 != 0) {
    Log::print("MeshRenderer on '", node().path(), "': ", indices.size(),
               " indices is not a whole number of triangles; nothing is drawn");
    return false;
  }
  for (int i : indices)
    if (i < 0 || static_cast<size_t>(i) >= vertices.size()) {
      Log::print("MeshRenderer on '", node().path(), "': index ", i, " is outside its ",
                 vertices.size(), " vertices; nothing is drawn");
      return false;
    }
  return true;
}

void MeshRenderer::onCreate() {
  if (shape == MeshShape::Model && model.model && modelNeedsNodes(*model.model))
    buildModelNodes(node(), *model.model, modelNodes_);
  // One bad index empties the whole mesh, where buildTriangleMesh alone would drop just that
  // triangle.
  if (shape == MeshShape::Triangles && !checkMesh()) {
    vertices.clear();
    indices.clear();
  }
}

bool MeshRenderer::setMesh(std::vector<Vec3> positions, std::vector<int> triangleIndices) {
  vertices = std::move(positions);
  indices = std::move(triangleIndices);
  shape = MeshShape::Triangles;
  // Counted before the check because a refused mesh replaces the old one too: the renderer has to
  // notice the emptied lists to stop showing the earlier triangles.
  ++meshVersion_;
  if (checkMesh()) return true;
  vertices.clear();
  indices.clear();
  return false;
}

}  // namespace engine
