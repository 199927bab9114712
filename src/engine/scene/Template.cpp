// Deep copies of node trees: the structure first, then every reflected field, so that node
// references may point anywhere inside the copied tree.
#include "engine/scene/Template.h"

#include <algorithm>

#include "engine/scene/Component.h"

namespace engine {

// Copying runs in two passes over shared lists. TreeCopier::copy builds nodes and components and
// notes each source beside its copy; cloneTrees then sorts the node pairs into a NodeRemap and
// hands it to every field's codec. The binary search in map() needs the pairs in ascending order
// of source address, so they must be sorted before they are added.
SceneNode* NodeRemap::map(SceneNode* from) const {
  auto it = std::lower_bound(pairs_.begin(), pairs_.end(), from,
                             [](const auto& p, const SceneNode* n) { return p.first < n; });
  // A null `from` equals no key, since each key is the address of a real node, so it comes back as
  // null.
  if (it != pairs_.end() && it->first == from) return it->second;
  return from;
}

class TreeCopier {
 public:
  struct ComponentPair {
    const Component* from;
    Component* to;
  };

  static std::unique_ptr<SceneNode> copy(
      const SceneNode& src, std::vector<std::pair<const SceneNode*, SceneNode*>>& pairs,
      std::vector<ComponentPair>& components) {
    auto node = std::make_unique<SceneNode>(src.name());
    node->localPosition_ = src.localPosition_;
    node->localRotation_ = src.localRotation_;
    node->localScale_ = src.localScale_;
    node->touch();
    node->layer_ = src.layer_;
    node->active_ = src.active_;
    node->keepAcrossLoads_ = src.keepAcrossLoads_;
    pairs.emplace_back(&src, node.get());
    // Sized once: a patch copy is a thousand nodes, most of them leaves with one component.
    node->components_.reserve(src.components().size());
    node->children_.reserve(src.childCount());
    for (const auto& c : src.components()) {
      std::unique_ptr<Component> copy = c->type().create();
      copy->setEnabled(c->enabled());
      // Taken before the move below, which leaves `copy` empty; the component itself stays where
      // it is on the heap.
      Component* raw = copy.get();
      node->attachComponent(std::move(copy));
      components.push_back({c.get(), raw});
    }
    for (size_t i = 0; i < src.childCount(); ++i)
      node->addChild(copy(*src.childAt(i), pairs, components));
    return node;
  }
};

std::vector<std::unique_ptr<SceneNode>> cloneTrees(const std::vector<const SceneNode*>& sources) {
  std::vector<std::pair<const SceneNode*, SceneNode*>> pairs;
  std::vector<TreeCopier::ComponentPair> components;
  std::vector<std::unique_ptr<SceneNode>> out;
  out.reserve(sources.size());
  for (const SceneNode* s : sources) out.push_back(TreeCopier::copy(*s, pairs, components));
  NodeRemap remap;
  std::sort(pairs.begin(), pairs.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  remap.reserve(pairs.size());
  for (const auto& p : pairs) remap.add(p.first, p.second);
  // Waits until every tree is built: a field in the first tree may refer to a node of the last.
  for (const TreeCopier::ComponentPair& cp : components)
    for (const FieldInfo& f : cp.from->type().fields())
      f.codec->copy(f.constAddress(*cp.from), f.address(*cp.to), remap);
  return out;
}

std::unique_ptr<SceneNode> cloneTree(const SceneNode& source) {
  auto trees = cloneTrees({&source});
  // front() yields a reference, and a unique_ptr can't be copied out of it, hence the move.
  return std::move(trees.front());
}

}  // namespace engine
