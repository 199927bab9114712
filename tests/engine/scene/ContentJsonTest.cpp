// The content reader builds its value in one walk of the text: every shape of content must come
// out as the JSON library's own reader makes it, and a fault must be placed at the value it is in.
#include "engine/scene/ContentJson.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

TEST(ContentJson, BuildsTheSameValueAsTheJsonReader) {
  const char* const texts[] = {
      "0",
      "\"top\"",
      "[]",
      "{}",
      R"({"a": 1, "b": -2, "c": 18446744073709551615, "d": 1.5e3, "e": null, "f": true})",
      R"([[], [[1, 2], [3]], {"x": [{"y": {}}, []]}, "s\u00e9\n"])",
      R"({"nodes": [{"name": "A", "children": [{"name": "B", "position": [1, 2, 3]}],
          "components": [{"type": "Probe", "numbers": [1, 2.25, -3]}]}, {"name": "C"}]})",
      // Enough elements that the arrays move while they grow.
      R"([[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17],{"k":[[1],[2],[3],[4],[5],[6],[7],[8],[9]]}])",
  };
  for (const char* text : texts) {
    nlohmann::json got;
    std::string problem;
    ASSERT_TRUE(engine::parseContentJson(text, got, problem)) << text << ": " << problem;
    EXPECT_EQ(got, nlohmann::json::parse(text)) << text;
    EXPECT_EQ(got.dump(), nlohmann::json::parse(text).dump()) << text;
  }
}

TEST(ContentJson, PlacesEachFaultAtItsValue) {
  struct Case {
    const char* text;
    const char* where;  // the message starts with this pointer
  };
  const Case cases[] = {
      {"[1, 2 x]", "/2: "},
      {R"({"a": [1, {"b": [true, nul]}]})", "/a/1/b/1: "},
      {R"({"a": 1 x})", "/a: "},
      {R"({"a": {"b": 1}, "c": })", "/c: "},
      {R"({"a": 1} x)", "/: "},
      {R"({"t~/": [1e400]})", "/t~0~1/0: "},
      {R"({"a": [{"k": 1, "k": 2}]})", "/a/0/k: the key appears twice"},
      {R"({"a": {"x": 1}, "b": 2, "a": 3})", "/a: the key appears twice"},
      // A syntax fault after a repeated key is the one reported.
      {R"({"k": 1, "k": 2, "z": ])", "/z: "},
  };
  for (const Case& c : cases) {
    nlohmann::json got;
    std::string problem;
    EXPECT_FALSE(engine::parseContentJson(c.text, got, problem)) << c.text;
    EXPECT_EQ(problem.rfind(c.where, 0), 0u) << c.text << " gave: " << problem;
  }
  // Nesting too deep is what counts, even past an earlier fault, and at most the allowed depth
  // is ever built.
  for (const std::string& head : {std::string("{\"a\": "), std::string("{\"a\": x, \"b\": ")}) {
    const std::string text =
        head + std::string(engine::kMaxContentNesting + 1, '[') + std::string(257, ']') + "}";
    nlohmann::json got;
    std::string problem;
    EXPECT_FALSE(engine::parseContentJson(text, got, problem));
    EXPECT_EQ(problem.rfind("nested deeper than 256 levels", 0), 0u) << problem;
  }
}

}  // namespace
