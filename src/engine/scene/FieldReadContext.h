// What a field codec needs while content loads: where it is (file and JSON path), how to
// report a problem, how to get a template, and node paths to resolve once the tree is built.
#pragma once

#include <charconv>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ContentLibrary;
class SceneNode;
class Template;

class FieldReadContext {
 public:
  FieldReadContext(ContentLibrary& library, std::string file, std::vector<std::string>& problems)
      : library_(library), file_(std::move(file)), problems_(problems) {}

  // Reports "<file>: <JSON path>: <message>".
  void problem(std::string_view message);
  void problemAt(std::string_view jsonPath, std::string_view message);
  const std::string& file() const { return file_; }
  // For codecs that load other content files (sounds, animations) from its assets folder.
  ContentLibrary& library() const { return library_; }

  // The JSON path and node of the field being read. Set in place: a patch file has tens of
  // thousands of fields and list elements, each read at its own path.
  void setField(std::string_view jsonPath, SceneNode* owner) {
    jsonPath_.assign(jsonPath);
    owner_ = owner;
  }
  void setJsonPath(std::string_view jsonPath) { jsonPath_.assign(jsonPath); }
  // The path of element `index` of the list at `base`.
  void setJsonPathAt(std::string_view base, size_t index) {
    jsonPath_.assign(base);
    setJsonPathElement(base.size(), index);
  }
  // The same with the list's path as the first `baseLength` characters of the present one:
  // lists of thousands of elements are read without copying their path.
  void setJsonPathElement(size_t baseLength, size_t index) {
    jsonPath_.resize(baseLength);
    jsonPath_ += '/';
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    jsonPath_.append(digits, end);
  }
  void truncateJsonPath(size_t length) { jsonPath_.resize(length); }
  const std::string& jsonPath() const { return jsonPath_; }

  // A template for a field; null (with the problem reported) when it cannot be had.
  const Template* resolveTemplate(std::string_view resourcePath);
  // `slot` receives the node at `path` once the whole tree is built: "/Top/Child" from the top
  // of the file, "Child/Grandchild" below the field's own node.
  void deferNode(SceneNode** slot, std::string path);
  // The same for a reference to a component of the node at `path`: `assign` takes the node
  // and returns false when it has no component of the wanted kind, `wanted` names that kind.
  void deferComponent(std::string path, std::function<bool(SceneNode*)> assign, std::string wanted);
  // Resolves every deferred path against the file's top nodes; reports the ones that miss.
  void resolveNodes(const std::vector<SceneNode*>& tops);
  // A codec that reported its own problem says so, so that no "expected ..." follows.
  void markReported() { reported_ = true; }
  // Set by a codec that reported its own problem, so that no "expected ..." follows.
  bool consumeReported() {
    bool r = reported_;
    reported_ = false;
    return r;
  }

 private:
  struct PendingNode {
    SceneNode** slot;
    std::string path;
    SceneNode* owner;
    std::function<bool(SceneNode*)> assign;  // set for component references
    std::string wanted;
    std::string jsonPath;
  };
  ContentLibrary& library_;
  std::string file_;
  std::vector<std::string>& problems_;
  std::string jsonPath_;
  SceneNode* owner_ = nullptr;
  std::vector<PendingNode> pending_;
  bool reported_ = false;
};

}  // namespace engine
