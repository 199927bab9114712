// The model tool: every committed model is what its recipe builds; a model that drifted from
// its recipe fails the check and is named; a recipe mistake is reported with the file and
// the place in it; a build writes byte-identical files on every run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/BrowserBuild.h"
#include "support/EngineFixture.h"
#include "support/ToolRun.h"

namespace {

namespace fs = std::filesystem;

// Starts the model builder as a separate process and judges it by its exit code, its printed
// output and the files it leaves. The drift case builds every model into a scratch directory,
// damages one and checks that directory, so the committed models are only read. The mistake case
// hands the same launcher recipes written on the spot.
const fs::path kSource = GETAWAY_SOURCE_DIR;
const std::string kTool = std::string(GETAWAY_BUILD_DIR) + "/model-builder";

using testing_support::ToolRun;

ToolRun run(const std::string& arguments) {
  return testing_support::runTool(kTool, arguments);
}

// Binary mode keeps line-ending translation out of the comparison. A file that cannot be opened
// gives an empty string.
std::string bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ModelRecipes, CommittedModelsMatchTheirRecipes) {
  SKIP_IN_BROWSER_BUILD("other programs to start");
  const ToolRun r = run("--check");
  EXPECT_EQ(r.code, 0) << r.output;
}

TEST(ModelRecipes, ADriftedModelFailsTheCheckByName) {
  SKIP_IN_BROWSER_BUILD("other programs to start");
  testing_support::TempDir dir;
  ASSERT_EQ(run("--out '" + dir.path().string() + "'").code, 0);
  const std::string coin = bytes(dir.path() / "coin.glb");
  // Asserted before the damage, so that a later complaint about this model can only come from the
  // cut below.
  ASSERT_EQ(coin, bytes(kSource / "assets" / "models" / "coin.glb"));
  {
    // The inner block closes the stream, so the shortened file is complete on disk before the tool
    // reads it.
    std::ofstream out(dir.path() / "coin.glb", std::ios::binary);
    out << coin.substr(0, coin.size() - 8);
  }
  const ToolRun r = run("--check --out '" + dir.path().string() + "'");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("coin.glb differs from its recipe"), std::string::npos) << r.output;
  // A model left intact must stay out of the output.
  EXPECT_EQ(r.output.find("prisoner.glb"), std::string::npos) << r.output;
}

TEST(ModelRecipes, ARecipeMistakeNamesTheFileAndThePlace) {
  SKIP_IN_BROWSER_BUILD("other programs to start");
  testing_support::TempDir dir;
  const fs::path recipe = dir.path() / "bad.json";
  // The temporary stream closes at the end of the statement, before the tool starts. Places count
  // from 0, so the second part's shape is /nodes/0/parts/1/shape.
  std::ofstream(recipe) << R"({"model": "bad", "nodes": [{"name": "A", "parts": [
      {"shape": "box", "color": "gold"}, {"shape": "cube", "color": "gold"}]}]})";
  ToolRun r = run("--out '" + dir.path().string() + "' '" + recipe.string() + "'");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("bad.json: /nodes/0/parts/1/shape"), std::string::npos) << r.output;
  std::ofstream(recipe) << R"({"model": "bad", "nodes": [{"name": "A", "parts": [
      {"shape": "box", "color": "mauve"}]}]})";
  r = run("--out '" + dir.path().string() + "' '" + recipe.string() + "'");
  EXPECT_NE(r.output.find("\"mauve\" is not a colour of the palette"), std::string::npos)
      << r.output;
  EXPECT_FALSE(fs::exists(dir.path() / "bad.glb"));
}

}  // namespace
