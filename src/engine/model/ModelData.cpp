// Look-ups and rest transforms over a model's node tree.
#include "engine/model/ModelData.h"

namespace engine {

// Walks the node tree for the rest pose and answers look-ups by name. restMatrices goes depth
// first with its own stack, while nodePath climbs the parent links; the look-ups return the first
// match, or -1.
std::vector<Mat4> ModelData::restMatrices() const {
  std::vector<Mat4> out(nodes.size());
  // Pushed in reverse so that the first root is popped first.
  std::vector<int> stack(roots.rbegin(), roots.rend());
  std::vector<char> done(nodes.size(), 0);
  while (!stack.empty()) {
    const int n = stack.back();
    stack.pop_back();
    // Skips bad indices and nodes already placed, so a loop in the child lists still ends.
    if (n < 0 || static_cast<size_t>(n) >= nodes.size() || done[n]) continue;
    done[n] = 1;
    const ModelNode& node = nodes[n];
    // Needs the parent's matrix finished, which holds because children are pushed after it is
    // stored.
    out[n] = node.parent >= 0 ? out[node.parent] * node.localMatrix() : node.localMatrix();
    for (auto c = node.children.rbegin(); c != node.children.rend(); ++c) stack.push_back(*c);
  }
  return out;
}

std::string ModelData::nodePath(int node) const {
  std::string path;
  for (int n = node; n >= 0 && static_cast<size_t>(n) < nodes.size(); n = nodes[n].parent)
    path = path.empty() ? nodes[n].name : nodes[n].name + "/" + path;
  return path;
}

int ModelData::findNode(const std::string& name) const {
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].name == name) return static_cast<int>(i);
  return -1;
}

int ModelData::findAnimation(const std::string& name) const {
  for (size_t i = 0; i < animations.size(); ++i)
    if (animations[i].name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace engine
