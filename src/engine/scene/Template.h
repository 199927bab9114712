// A template: a node tree loaded from a content file, copied into the scene on demand. Its own
// nodes and components never run; their field values are what every copy starts with.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/scene/SceneNode.h"

namespace engine {

class Template {
 public:
  Template(std::string resourcePath, std::filesystem::path file, std::unique_ptr<SceneNode> root)
      : resourcePath_(std::move(resourcePath)), file_(std::move(file)), root_(std::move(root)) {}

  // "patches/Straight", as content names it.
  const std::string& resourcePath() const { return resourcePath_; }
  const std::filesystem::path& file() const { return file_; }
  const SceneNode& root() const { return *root_; }
  // The template's components can be read like a copy's: `root().getComponent<T>()`.
  template <class T>
  T* getComponent() const {
    return root_->getComponent<T>();
  }

 private:
  std::string resourcePath_;
  std::filesystem::path file_;
  std::unique_ptr<SceneNode> root_;
};

// Maps nodes of a copied tree to their copies, so node references inside it follow the copy.
class NodeRemap {
 public:
  void add(const SceneNode* from, SceneNode* to) { pairs_.emplace_back(from, to); }
  // The copy of `from`, or `from` itself when it lies outside the copied tree.
  SceneNode* map(SceneNode* from) const;
  void reserve(size_t n) { pairs_.reserve(n); }

 private:
  std::vector<std::pair<const SceneNode*, SceneNode*>> pairs_;
};

// A detached deep copy: nodes, transforms, flags and every reflected field.
std::unique_ptr<SceneNode> cloneTree(const SceneNode& source);
// Copies several trees at once; references between them follow the copies too.
std::vector<std::unique_ptr<SceneNode>> cloneTrees(const std::vector<const SceneNode*>& sources);

}  // namespace engine
