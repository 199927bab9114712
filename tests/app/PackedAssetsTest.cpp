// The shipped content reads the same from the build's packed forms as from its text: the game
// scene and every template, node by node and field by field.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/registerComponents.h"
#include "engine/scene/Component.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/scene/SceneNode.h"

namespace {

using nlohmann::json;

// Loads the same content through two libraries, one held to the text and one pointed at the packed
// directory, and compares the results as JSON text. A recursive walk flattens each loaded tree, so
// a differing node, component or field shows up as differing strings. The packed file's existence
// is checked before each comparison, because without it both sides would read the text and agree
// for nothing.
json vec(engine::Vec3 v) {
  return {v.x, v.y, v.z};
}

// Everything the loader sets on a node and below it, every reflected field by its codec.
json describeTree(const engine::SceneNode& n) {
  json out = {{"name", n.name()},
              {"active", n.activeSelf()},
              {"layer", n.layer()},
              {"keep", n.keepAcrossLoads()},
              {"position", vec(n.localPosition())},
              {"euler", vec(n.localEulerAngles())},
              {"scale", vec(n.localScale())}};
  // Filled in the order the node holds its components, so a changed order counts as a difference
  // too.
  json& components = out["components"] = json::array();
  for (const auto& c : n.components()) {
    json fields = {{"type", c->type().name()}, {"enabled", c->enabled()}};
    // The codec reads the field at its address inside this component and writes it under the
    // field's name, so no component type needs code of its own here.
    for (const engine::FieldInfo& f : c->type().fields())
      f.codec->write(f.constAddress(*c), fields[f.name]);
    components.push_back(std::move(fields));
  }
  json& children = out["children"] = json::array();
  for (size_t i = 0; i < n.childCount(); ++i) children.push_back(describeTree(*n.childAt(i)));
  return out;
}

// Where two descriptions first part, for a readable failure.
std::string firstDifference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  // The guard keeps the unsigned subtraction from wrapping. A difference at 500 shows characters
  // 380 to 619, one at 50 shows the text from 0. The start never passes the end of either string,
  // so substr cannot throw.
  const size_t from = i > 120 ? i - 120 : 0;
  return "text: ..." + a.substr(from, 240) + "\npacked: ..." + b.substr(from, 240);
}

// Members are initialised in the order they are declared, so `assets` must stand before the
// libraries built from it.
struct PackedAssets : ::testing::Test {
  const std::filesystem::path assets = engine::defaultAssetsDir();
  const std::filesystem::path packed = engine::defaultPackedContentDir();
  engine::ContentLibrary fromText{assets / "templates"};
  engine::ContentLibrary fromPacked{assets / "templates"};

  void SetUp() override {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser build packs no content: it reads the text";
#endif
    app::registerGameComponents();
    fromText.setPackedContent({}, {});
    fromPacked.setPackedContent(assets, packed);
    ASSERT_FALSE(packed.empty());
  }
  // The build made a packed form of `file` (else both libraries would read the text).
  void expectPacked(const std::filesystem::path& file) {
    std::filesystem::path p = packed / file.lexically_relative(assets);
    // Appends to the whole name instead of replacing the extension: templates/a.json becomes
    // templates/a.json.pack.
    p += ".pack";
    EXPECT_TRUE(std::filesystem::exists(p)) << p;
  }
};

TEST_F(PackedAssets, EveryTemplateReadsTheSameFromItsPackedForm) {
  size_t templates = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(assets / "templates")) {
    if (entry.path().extension() != ".json") continue;
    std::filesystem::path rp = entry.path().lexically_relative(assets / "templates");
    // Templates are asked for by relative path without extension, with forward slashes on every
    // platform: a/b.json becomes a/b.
    rp.replace_extension();
    SCOPED_TRACE(rp.generic_string());
    expectPacked(entry.path());
    const std::string a = describeTree(fromText.getTemplate(rp.generic_string()).root()).dump();
    const std::string b = describeTree(fromPacked.getTemplate(rp.generic_string()).root()).dump();
    // Compared as a bool so that a failure prints the short excerpt and not two whole dumps.
    EXPECT_TRUE(a == b) << firstDifference(a, b);
    ++templates;
  }
  // Without this an empty directory would pass, having compared nothing.
  EXPECT_GT(templates, 20u);
}

TEST_F(PackedAssets, TheGameSceneReadsTheSameFromItsPackedForm) {
  const std::filesystem::path file = assets / "scenes" / "game.json";
  expectPacked(file);
  const engine::LoadedScene a = fromText.readScene(file);
  const engine::LoadedScene b = fromPacked.readScene(file);
  // Asserted because the loop below uses one index for both lists.
  ASSERT_EQ(a.roots.size(), b.roots.size());
  ASSERT_TRUE(a.settings && b.settings);
  EXPECT_EQ(a.settings->dump(), b.settings->dump());
  for (size_t i = 0; i < a.roots.size(); ++i) {
    const std::string da = describeTree(*a.roots[i]).dump();
    const std::string db = describeTree(*b.roots[i]).dump();
    EXPECT_TRUE(da == db) << firstDifference(da, db);
  }
}

}  // namespace
