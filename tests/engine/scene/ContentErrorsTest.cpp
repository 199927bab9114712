// Bad content is reported once at load, each problem with its file and JSON path, and nothing
// of a file that failed reaches the scene.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/platform/FileText.h"
#include "engine/platform/Log.h"
#include "engine/scene/ContentJson.h"
#include "support/BrowserBuild.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

using testing_support::journal;

namespace {

// Feeds faulty scenes and templates to the content loader and checks both the wording of the
// refusal and the state left behind. One table of cases drives two parameterized tests: the first
// loads a case into the fixture's scene, the second reads it through fresh libraries, once from
// text and once with packed forms at hand. Both take their templates from the fixture's temporary
// folder, so the folder has to be filled before a scene is read. The remaining tests cover paths
// that are no readable file and loads made while a scene is already running.
struct BadContent {
  const char* label;
  std::string scene;
  std::vector<std::string> expected;  // each must appear in the message
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadContent. Without it a case would be printed as raw bytes instead of its label.
void PrintTo(const BadContent& c, std::ostream* os) {
  *os << c.label;
}

// `open` repeated `depth` times, a leaf node, then `close` as often.
std::string nested(const std::string& open, const std::string& close, int depth) {
  // With "[", "]" and 2 this gives [[{"name": "Leaf"}]]. The brackets always balance, so depth is
  // the only fault, and the loops use no stack even for 100000 levels.
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += R"({"name": "Leaf"})";
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

class ContentErrors : public testing_support::EngineFixture,
                      public ::testing::WithParamInterface<BadContent> {
 protected:
  // Every case gets all of these files and picks one by naming it in its scene. No Gone.json may
  // be added here, because the MissingTemplate case needs that name to lead nowhere.
  void writeTemplates() {
    dir.write("templates/Good.json", R"({"name": "Good"})");
    dir.write("templates/Broken.json",
              R"({"name": "Broken", "components": [{"type": "Probe", "value": "x"}]})");
    // The number is well-formed JSON but far beyond the largest double, about 1.8e308. It stands
    // second in the array, hence the expected path /position/1.
    dir.write("templates/Far.json", R"({"name": "Far", "position": [0, -1e999, 0]})");
    dir.write("templates/Deep.json", nested("{\"name\": \"D\", \"children\": [", "]}", 5000));
    // Both positions are valid in themselves and another key stands between them, so the
    // repetition is the only fault and the two are not neighbours.
    dir.write(
        "templates/Twice.json",
        R"({"name": "Twice", "position": [0, 0, 0], "scale": [1, 1, 1], "position": [1, 0, 0]})");
    // The circle closes through a component's prefab field, not through a child node.
    dir.write("templates/Loop.json",
              R"({"name": "Loop", "components": [{"type": "Probe", "prefab": "Loop"}]})");
  }
  // Packs every content file of the folder that parses, as the build packs the assets.
  void packAll(const std::filesystem::path& packed) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      // The packed folder lies inside the folder being walked, so files written below may turn up
      // in this loop. They end in ".pack", and this check passes over them.
      if (entry.path().extension() != ".json") continue;
      std::string text, problem, bytes;
      nlohmann::json value;
      // Each step needs the output of the one before, and the first failure stops the chain. A
      // file that fails gets no packed form.
      if (!engine::readTextFile(entry.path(), text, problem) ||
          !engine::parseContentJson(text, value, problem) ||
          !engine::packContentJson(text, value, bytes))
        continue;
      // For example templates/Broken.json becomes templates/Broken.json.pack under the packed
      // folder. The += adds to the file name without a separator, so the old extension stays.
      std::filesystem::path file = packed / entry.path().lexically_relative(dir.path());
      file += ".pack";
      // An output stream does not create missing folders; this call does, and it accepts folders
      // that already exist.
      std::filesystem::create_directories(file.parent_path());
      // The temporary stream is closed at the end of the statement, so the bytes are written out
      // before a library reads the file.
      std::ofstream(file, std::ios::binary) << bytes;
    }
  }
  // What a fresh library says of the scene file, reading packed forms from `packed` if given.
  std::string refusalOf(const std::filesystem::path& scene, const std::filesystem::path& packed) {
    // A new library for each call keeps templates loaded in one call from answering in the next.
    engine::ContentLibrary library(dir.path() / "templates");
    library.setPackedContent(dir.path(), packed);
    try {
      library.readScene(scene);
    } catch (const engine::ContentError& e) {
      return e.what();
    }
    // Reached only if the scene was read without a ContentError, so an empty result means no
    // refusal. Any other exception leaves the function and fails the test.
    return "";
  }
};

TEST_P(ContentErrors, AreReportedWithFileAndJsonPathAndLoadNothing) {
  writeTemplates();
  const BadContent& c = GetParam();
  std::string file = (dir.path() / "scene.json").string();
  try {
    loadScene(c.scene);
    // FAIL() returns from the test, so the checks after the catch block run only once a
    // ContentError was caught.
    FAIL() << "loaded without complaint";
  } catch (const engine::ContentError& e) {
    std::string what = e.what();
    EXPECT_NE(what.find(file), std::string::npos) << what;
    // Each part is searched for on its own, so order does not matter and further problems in the
    // message do not fail the case.
    for (const std::string& part : c.expected)
      EXPECT_NE(what.find(part), std::string::npos) << what;
  }
  EXPECT_EQ(scene().rootCount(), 0u);
  EXPECT_TRUE(journal().empty()) << "a component of the failed file ran";
}

// The loader walks a packed form without making a JSON document of it; what it says of a file
// must not depend on which form it read.
TEST_P(ContentErrors, AreReportedWordForWordFromThePackedForm) {
  writeTemplates();
  const std::filesystem::path scene = dir.write("scene.json", GetParam().scene);
  const std::string fromText = refusalOf(scene, {});
  // Without this, two loads that both succeeded would compare equal as empty strings and the test
  // would pass.
  ASSERT_FALSE(fromText.empty());
  const std::filesystem::path packed = dir.path() / "packed";
  // Has to follow the writing of the scene and the templates, since it packs what is in the folder
  // at this moment.
  packAll(packed);
  // Both calls get the same scene path, so the messages can be compared whole, file names
  // included.
  EXPECT_EQ(refusalOf(scene, packed), fromText);
}

// Labels become test names, so they must be unique and hold only letters, digits or underscores.
// Indices in the expected paths count from 0: in AfterADeepSibling, E is the second child of the
// first root, giving /nodes/0/children/1, and F is the second root, giving /nodes/1. Rows sit just
// past a limit where there is one, as layer 32 does for the range 0 to 31.
INSTANTIATE_TEST_SUITE_P(
    Table, ContentErrors,
    ::testing::Values(
        BadContent{"Syntax", R"({"nodes": [ {"name": "A",, } ]})", {"line 1"}},
        BadContent{"NotAnObject", R"([1, 2])", {": /: expected a scene object, got array"}},
        BadContent{"NoNodes",
                   R"({"nodez": []})",
                   {"/nodez: unknown scene key", "/nodes: expected an array"}},
        BadContent{"UnknownComponent",
                   R"({"nodes": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                   {"/nodes/0/components/0/type: unknown component type \"Nope\""}},
        BadContent{"UnknownField",
                   R"({"nodes": [{"name": "A", "components": [{"type": "Probe", "vaule": 1}]}]})",
                   {"/nodes/0/components/0/vaule: unknown field \"vaule\" of Probe"}},
        BadContent{
            "WrongType",
            R"({"nodes": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Probe", "value": "fast"}]}]}]})",
            {"/nodes/0/children/0/components/0/value: expected number, got string"}},
        // Each fault is placed at its own value after the walk has been deeper elsewhere.
        BadContent{"AfterADeepSibling",
                   R"({"nodes": [{"name": "A", "children": [
                 {"name": "B", "children": [{"name": "C", "components": [
                   {"type": "Probe", "numbers": [1, 2], "target": "D"}, {"type": "Probe"}]}]},
                 {"name": "E", "layer": 40, "components": [{"type": "Probe", "value": "x"}]}]},
               {"name": "F", "active": 1}]})",
                   {"/nodes/0/children/0/children/0/components/0/target: node path \"D\" resolves "
                    "to nothing",
                    "/nodes/0/children/1/layer: expected an integer layer",
                    "/nodes/0/children/1/components/0/value: expected number, got string",
                    "/nodes/1/active: expected boolean"}},
        BadContent{
            "WrongListElement",
            R"({"nodes": [{"name": "A", "components": [{"type": "Probe", "numbers": [1, true, 3]}]}]})",
            {"/nodes/0/components/0/numbers: expected list of number"}},
        BadContent{
            "IntOutOfRange",
            R"({"nodes": [{"name": "A", "components": [{"type": "Probe", "frames": 1.5}]}]})",
            {"/nodes/0/components/0/frames: expected integer, got number"}},
        BadContent{"BadVector",
                   R"({"nodes": [{"name": "A", "position": [1, 2]}]})",
                   {"/nodes/0/position: expected [x, y, z]"}},
        BadContent{"NumberTooLargeForADouble",
                   R"({"nodes": [{"name": "A", "position": [1e400, 0, 0]}]})",
                   {": /nodes/0/position/0: number overflow", "1e400"}},
        BadContent{
            "FieldNumberTooLarge",
            R"({"nodes": [{"name": "A", "components": [{"type": "Probe", "value": -2e308}]}]})",
            {"/nodes/0/components/0/value: number overflow"}},
        BadContent{"TemplateNumberTooLarge",
                   R"({"nodes": [{"template": "Far"}]})",
                   {"template \"Far\"", "Far.json: /position/1: number overflow"}},
        BadContent{
            "ChildrenNestedTooDeep",
            "{\"nodes\": [" + nested("{\"name\": \"N\", \"children\": [", "]}", 20000) + "]}",
            {"nested deeper than 256 levels"}},
        BadContent{"SettingsNestedTooDeep",
                   "{\"settings\": {\"a\": " + nested("[", "]", 100000) + "}, \"nodes\": []}",
                   {"nested deeper than 256 levels"}},
        BadContent{"TemplateNestedTooDeep",
                   R"({"nodes": [{"template": "Deep"}]})",
                   {"template \"Deep\"", "Deep.json: nested deeper than 256 levels"}},
        BadContent{
            "RepeatedKey",
            R"({"nodes": [{"name": "A", "components": [{"type": "Probe"}], "components": []}]})",
            {"/nodes/0/components: the key appears twice"}},
        BadContent{"RepeatedKeyInATemplate",
                   R"({"nodes": [{"template": "Twice"}]})",
                   {"template \"Twice\"", "Twice.json: /position: the key appears twice"}},
        BadContent{"BadLayer",
                   R"({"nodes": [{"name": "A", "layer": 32}]})",
                   {"/nodes/0/layer: expected an integer layer from 0 to 31"}},
        BadContent{"MissingName",
                   R"({"nodes": [{"position": [0, 0, 0]}]})",
                   {"/nodes/0/name: expected a non-empty name"}},
        BadContent{
            "MissingTemplate",
            R"({"nodes": [{"name": "A", "components": [{"type": "Probe", "prefab": "Gone"}]}]})",
            {"/nodes/0/components/0/prefab", "template \"Gone\" not found"}},
        BadContent{
            "TemplateOutsideTheFolder",
            R"({"nodes": [{"name": "A", "components": [{"type": "Probe", "prefab": "../secret"}]}]})",
            {"\"../secret\" is not a template path"}},
        BadContent{"BrokenTemplate",
                   R"({"nodes": [{"template": "Broken"}]})",
                   {"template \"Broken\" has problems",
                    "Broken.json: /components/0/value: expected number"}},
        BadContent{"TemplateContainingItself",
                   R"({"nodes": [{"template": "Loop"}]})",
                   {"template \"Loop\" contains itself"}},
        BadContent{
            "DanglingNodePath",
            R"({"nodes": [{"name": "A", "components": [{"type": "Probe", "target": "/B/C"}]}, {"name": "B"}]})",
            {"/nodes/0/components/0/target: node path \"/B/C\" resolves to nothing"}},
        BadContent{
            "ComponentReferenceToANodeWithout",
            R"({"nodes": [{"name": "A", "components": [{"type": "Probe", "buddy": "/B"}]}, {"name": "B"}]})",
            {"/nodes/0/components/0/buddy: node \"/B\" has no Probe"}},
        BadContent{
            "ComponentListElement",
            R"({"nodes": [{"name": "A", "components": [{"type": "Probe", "friends": ["/A", "/B"]}]}, {"name": "B"}]})",
            {"/nodes/0/components/0/friends/1: node \"/B\" has no Probe"}},
        BadContent{
            "EveryProblemAtOnce",
            R"({"nodes": [{"name": "A", "layer": -1, "components": [{"type": "Nope"}, {"type": "Probe", "value": []}]}]})",
            {"/nodes/0/layer", "/nodes/0/components/0/type", "/nodes/0/components/1/value"}}),
    [](const auto& info) { return std::string(info.param.label); });

// A plain TEST has no engine fixture, so the probe types are registered by hand.
TEST(ContentErrorsMissingFile, ReportsTheFile) {
  testing_support::registerProbes();
  engine::ContentLibrary lib("/nonexistent/templates");
  try {
    lib.readScene("/nonexistent/scene.json");
    FAIL();
  } catch (const engine::ContentError& e) {
    // The whole message is compared, including the system's own words for a missing file in the
    // brackets.
    EXPECT_STREQ(e.what(), "/nonexistent/scene.json: cannot be read (No such file or directory)");
  }
}

// Opening a named pipe for reading normally blocks until someone opens it for writing. Nobody does
// here, so a loader that simply opened it would hang the test instead of failing it.
TEST(ContentErrorsMissingFile, RefusesAFifoOrAFolderInPlaceOfTheSceneWithoutWaiting) {
  // Under node the browser build's file layer reports a named pipe as an empty regular file.
  SKIP_IN_BROWSER_BUILD("named pipes");
  testing_support::registerProbes();
  testing_support::TempDir dir;
  const auto fifo = dir.path() / "scene.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  engine::ContentLibrary lib(dir.path() / "templates");
  // Both pairs deduce to a path and a C string, the common type that the braced list needs.
  for (const auto& [file, reason] : {std::pair{fifo, "is not a regular file"},
                                     std::pair{dir.path(), "is a folder, not a file"}}) {
    try {
      lib.readScene(file);
      FAIL() << file;
    } catch (const engine::ContentError& e) {
      EXPECT_EQ(std::string(e.what()), file.string() + ": " + reason);
    }
  }
}

// Gives the tests below the engine fixture without the case parameter that ContentErrors requires.
struct LoadAtRuntime : testing_support::EngineFixture {};

TEST_F(LoadAtRuntime, AMissingTemplateAtRunTimeIsLoggedNotThrown) {
  // Must be in place before the template is asked for, so that the message lands in it.
  engine::CaptureLog log;
  EXPECT_EQ(scene().loadTemplate("NoxHUD/CustomPopup"), nullptr);
  // Asserted, not merely expected, because the next line reads element 0.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("NoxHUD/CustomPopup"), std::string::npos);
}

TEST_F(LoadAtRuntime, AFailedLoadLeavesTheRunningSceneAlone) {
  loadScene(R"({"nodes": [{"name": "Keep", "components": [{"type": "Probe"}]}]})");
  // Brings the probe's counter to 2 before the failing load, so that the final check can tell a
  // scene that ran on from one that was rebuilt.
  frames(2);
  EXPECT_THROW(loadScene(R"({"nodes": [{"name": "X", "components": [{"type": "Nope"}]}]})"),
               engine::ContentError);
  ASSERT_NE(scene().find("Keep"), nullptr);
  frames(1);
  // 2 frames before the failed load and 1 after it make 3. A probe created anew would have counted
  // only 1.
  EXPECT_EQ(scene().find("Keep")->getComponent<testing_support::Probe>()->frames, 3);
}

}  // namespace
