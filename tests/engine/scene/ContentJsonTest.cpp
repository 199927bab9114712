// The content reader builds its value in one walk of the text: every shape of content must come
// out as the JSON library's own reader makes it, and a fault must be placed at the value it is in.
// The packed form of a file must give back exactly what its text does, and only for that text.
#include "engine/scene/ContentJson.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// The value with the kind of every number spelled out, so that 0 read back unsigned where the
// text wrote -0, or 1 where it wrote 1.0, shows as a difference.
std::string spelled(const json& v) {
  switch (v.type()) {
    case json::value_t::array: {
      std::string out = "[";
      for (const json& e : v) out += spelled(e) + ",";
      return out + "]";
    }
    case json::value_t::object: {
      std::string out = "{";
      for (const auto& [k, e] : v.items()) out += k + ":" + spelled(e) + ",";
      return out + "}";
    }
    case json::value_t::number_integer:
      return std::string(1, 'i').append(v.dump());
    case json::value_t::number_unsigned:
      return std::string(1, 'u').append(v.dump());
    case json::value_t::number_float:
      return std::string(1, 'f').append(v.dump());
    default:
      return v.dump();
  }
}

std::string packedFrom(const std::string& text) {
  json value;
  std::string problem, packed;
  EXPECT_TRUE(engine::parseContentJson(text, value, problem)) << problem;
  EXPECT_TRUE(engine::packContentJson(text, value, packed)) << text;
  return packed;
}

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

TEST(ContentJson, APackedFormGivesBackExactlyWhatItsTextReads) {
  struct Case {
    const char* text;
    bool packs;  // false: no packed form could give this value back, so none is made
  };
  const Case cases[] = {
      {"0", true},
      {"[]", true},
      {R"({"a": 1, "b": -2, "c": 18446744073709551615, "d": -9223372036854775808})", true},
      // Floats that fit a single-precision number and floats that do not, and their signs.
      {"[1.0, 0.5, -0.0, 0.1, 1e-300, 3.4028235e38, 3.5e38, 16777217.0, 60.000225]", true},
      {R"({"s": "caf\u00e9 \"q\" \\ /", "e": "", "n": null, "t": true, "f": false})", true},
      {R"({"nodes": [{"name": "A", "children": [{"name": "B", "position": [1, 2, 3]}],
          "components": [{"type": "Probe", "numbers": [1, 2.25, -3]}]}, {"name": "C"}]})",
       true},
      // The text's -0 is a signed integer; a packed zero would come back unsigned.
      {"[-0]", false},
  };
  for (const Case& c : cases) {
    json value, back;
    std::string problem, packed;
    ASSERT_TRUE(engine::parseContentJson(c.text, value, problem)) << c.text << ": " << problem;
    ASSERT_EQ(engine::packContentJson(c.text, value, packed), c.packs) << c.text;
    if (!c.packs) continue;
    ASSERT_TRUE(engine::unpackContentJson(packed, c.text, back)) << c.text;
    EXPECT_EQ(spelled(back), spelled(value)) << c.text;
  }
}

TEST(ContentJson, APackedFormStandsInOnlyForTheTextItWasMadeFrom) {
  const std::string text = R"({"name": "Patch", "position": [1, 2, 3]})";
  const std::string packed = packedFrom(text);
  json out;
  ASSERT_TRUE(engine::unpackContentJson(packed, text, out));
  std::string sameLength = text;
  sameLength[sameLength.find('2')] = '5';
  for (const std::string& edited : {sameLength, text + "\n", text.substr(1), std::string()})
    EXPECT_FALSE(engine::unpackContentJson(packed, edited, out)) << edited;
}

TEST(ContentJson, ADamagedPackedFormIsRefusedWithoutHarm) {
  const std::string text = R"({"a": [1, 2.5, "three", {"b": [true, null]}], "c": "dee"})";
  const std::string packed = packedFrom(text);
  json out;
  for (size_t cut = 0; cut < packed.size(); ++cut)
    EXPECT_FALSE(engine::unpackContentJson(packed.substr(0, cut), text, out)) << cut;
  std::string retagged = packed;
  retagged[0] ^= 1;
  EXPECT_FALSE(engine::unpackContentJson(retagged, text, out));
  EXPECT_FALSE(engine::unpackContentJson(packed + '\0', text, out)) << "trailing bytes";

  // Bodies the packer never writes, behind a header that matches the text: an array claiming
  // four thousand million elements, nesting past the limit, one key twice, keys out of order
  // (a walk in place relies on their order), a key that is no string, binary data.
  const std::string header = packedFrom("null");
  ASSERT_EQ(header.back(), '\xc0');  // the packed null
  const std::string head = header.substr(0, header.size() - 1);
  std::string deep(engine::kMaxContentNesting + 1, '\x91');
  deep += '\xc0';
  const std::string bodies[] = {std::string("\xdd\xff\xff\xff\xff\xc0", 6),
                                deep,
                                std::string("\x82\xa1k\x01\xa1k\x02", 7),
                                std::string("\x82\xa1k\x01\xa1j\x02", 7),
                                std::string("\x81\x01\x02", 3),
                                std::string("\xc4\x01x", 3)};
  for (const std::string& body : bodies)
    EXPECT_FALSE(engine::unpackContentJson(head + body, "null", out));
}

}  // namespace
