// Node creation for a shown model, parents before children.
#include "engine/model/ModelNodes.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneNode.h"

namespace engine {

// Mirrors a model's node tree as scene nodes below an owner. buildModelNodes walks from the roots
// with a stack, finding or creating each node under its parent's scene node and recording it in
// `out` by model index.
bool modelNeedsNodes(const ModelData& model) {
  return !model.animations.empty() || !model.skins.empty();
}

void buildModelNodes(SceneNode& owner, const ModelData& model, std::vector<SceneNode*>& out) {
  out.clear();
  Scene* scene = owner.scene();
  if (!scene) return;  // a template's own nodes: its copies build theirs
  out.assign(model.nodes.size(), nullptr);
  // Reversed, as are the children below, so nodes are created in file order.
  std::vector<int> stack(model.roots.rbegin(), model.roots.rend());
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    const ModelNode& n = model.nodes[i];
    SceneNode* parent = n.parent >= 0 ? out[n.parent] : &owner;
    // Without a scene node for the parent there is nowhere to attach this one, so its branch is
    // skipped.
    if (!parent) continue;
    SceneNode* node = parent->child(n.name);
    if (!node) node = &scene->createNode(n.name, parent);
    node->setLocalPosition(n.translation);
    node->setLocalRotation(n.rotation);
    node->setLocalScale(n.scale);
    out[i] = node;
    for (auto c = n.children.rbegin(); c != n.children.rend(); ++c) stack.push_back(*c);
  }
}

}  // namespace engine
