// The loader reads a content file's packed form only while it was made from the file's present
// text: an edited, broken or freshly added file is read from its JSON, and its problems are
// reported against the .json file as without any packing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/scene/ContentJson.h"
#include "support/EngineFixture.h"

using testing_support::Probe;

namespace {

struct PackedContent : ::testing::Test {
  testing_support::TempDir dir;
  std::filesystem::path assets = dir.path() / "assets";
  std::filesystem::path packed = dir.path() / "packed";

  void SetUp() override { testing_support::registerProbes(); }

  static std::string probeTemplate(const std::string& value) {
    return R"({"name": "T", "components": [{"type": "Probe", "value": )" + value + "}]}";
  }
  // Writes the template's text, with a packed form that claims that text but holds `packedValue`,
  // so that a test can tell which of the two the loader read.
  void writeTemplate(const std::string& text, const std::string& packedValue) {
    dir.write("assets/templates/T.json", text);
    std::string packedText = probeTemplate(packedValue), problem, bytes;
    nlohmann::json value;
    ASSERT_TRUE(engine::parseContentJson(packedText, value, problem)) << problem;
    ASSERT_TRUE(engine::packContentJson(text, value, bytes));
    dir.write("packed/templates/T.json.pack", bytes);
  }
  // The Probe's value in the template as a fresh library reads it.
  float readValue() {
    engine::ContentLibrary library(assets / "templates");
    library.setPackedContent(assets, packed);
    return library.getTemplate("T").root().getComponent<Probe>()->value;
  }
};

TEST_F(PackedContent, IsReadWhileMadeFromThePresentTextAndIgnoredOnceTheTextChanges) {
  writeTemplate(probeTemplate("1.5"), "7.5");
  EXPECT_EQ(readValue(), 7.5f);
  // Reached through another spelling of the same path, too.
  {
    std::filesystem::create_directories(assets / "scenes");
    engine::ContentLibrary library(assets / "scenes" / ".." / "templates");
    library.setPackedContent(dir.path() / "." / "assets", packed);
    EXPECT_EQ(library.getTemplate("T").root().getComponent<Probe>()->value, 7.5f);
  }
  dir.write("assets/templates/T.json", probeTemplate("2.5"));
  EXPECT_EQ(readValue(), 2.5f);
  // A damaged packed form for the present text is no fault either.
  writeTemplate(probeTemplate("1.5"), "7.5");
  dir.write("packed/templates/T.json.pack", "GWPACK1\ngarbage");
  EXPECT_EQ(readValue(), 1.5f);
}

TEST_F(PackedContent, ABrokenFileIsReportedFromItsTextDespiteAnOlderPackedForm) {
  writeTemplate(probeTemplate("1.5"), "1.5");
  dir.write("assets/templates/T.json", probeTemplate("\"x\""));
  try {
    readValue();
    FAIL() << "loaded without complaint";
  } catch (const engine::ContentError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find((assets / "templates" / "T.json").string() + ": /components/0/value"),
              std::string::npos)
        << what;
  }
  dir.write("assets/templates/T.json", "{\"name\": \"T\",, }");
  EXPECT_THROW(
      {
        try {
          readValue();
        } catch (const engine::ContentError& e) {
          EXPECT_NE(std::string(e.what()).find("T.json: /"), std::string::npos) << e.what();
          throw;
        }
      },
      engine::ContentError);
}

}  // namespace
