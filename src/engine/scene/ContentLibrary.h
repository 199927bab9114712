// Loads scene and template files (JSON) into node trees with components and field values,
// checking everything once at load. Every problem is reported with its file and JSON path.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Template.h"

namespace engine {

class ComponentRegistry;

// Bad content: one message per problem, each naming the file and the JSON path.
class ContentError : public std::runtime_error {
 public:
  explicit ContentError(std::vector<std::string> problems);
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  std::vector<std::string> problems_;
};

// A scene file read and checked, not yet in any scene.
struct LoadedScene {
  std::vector<std::unique_ptr<SceneNode>> roots;
  std::unique_ptr<nlohmann::json> settings;  // the file's "settings" object, or null
  LoadedScene();
  LoadedScene(LoadedScene&&) noexcept;
  ~LoadedScene();
};

class ContentLibrary {
 public:
  // Templates are looked up as `<templatesDir>/<resource path>.json`.
  explicit ContentLibrary(std::filesystem::path templatesDir,
                          const ComponentRegistry* registry = nullptr);
  ~ContentLibrary();

  const std::filesystem::path& templatesDir() const { return templatesDir_; }
  // Other content files (sounds, animations) are named relative to this folder; by default
  // the templates folder's parent.
  const std::filesystem::path& assetsDir() const { return assetsDir_; }
  void setAssetsDir(std::filesystem::path dir) { assetsDir_ = std::move(dir); }
  void setTemplatesDir(std::filesystem::path dir);
  // Packed forms of the content files below `sourceDir` are looked for at the same place below
  // `packedDir`, named `<file>.json.pack`. An empty `packedDir`: none are looked for.
  void setPackedContent(std::filesystem::path sourceDir, std::filesystem::path packedDir);

  // Reads a scene file. Throws ContentError listing every problem found.
  LoadedScene readScene(const std::filesystem::path& file);
  // A template by resource path, loaded once and kept. Throws ContentError.
  const Template& getTemplate(std::string_view resourcePath);

 private:
  friend class FieldReadContext;
  friend class ContentLoader;
  const Template* loadTemplate(std::string_view resourcePath, std::vector<std::string>& problems,
                               const std::string& where);
  struct FileContent;
  // Reads a content file, from its packed form when one was made from this very text, else
  // parsing the text; problems are reported with the file name and position.
  bool readContentFile(const std::filesystem::path& file, FileContent& out,
                       std::vector<std::string>& problems) const;

  std::filesystem::path templatesDir_;
  std::filesystem::path assetsDir_;
  std::filesystem::path packedSource_, packedDir_;  // absolute, or packedDir_ empty
  const ComponentRegistry* registry_;
  std::map<std::string, std::unique_ptr<Template>, std::less<>> templates_;
  std::set<std::string, std::less<>> loading_;
};

// The assets folder: $GETAWAY_ASSETS, else `assets` beside the build's source tree.
std::filesystem::path defaultAssetsDir();
// Where the build packs the assets folder's content files: $GETAWAY_PACKED_CONTENT, else the
// build tree's `packed-content`; empty where there is none.
std::filesystem::path defaultPackedContentDir();

}  // namespace engine
