// The one shader source serves desktop GL 3.30 core and ES 3.00 (WebGL2): the version line is
// swapped for the ES preamble, everything after it kept byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/ShaderProgram.h"

namespace engine {
namespace {

// A fragment shader in ES has no default float precision, so the preamble must set one. It ends in
// a newline so that the kept source starts on its own line.
const std::string kEsPreamble = "#version 300 es\nprecision highp float;\nprecision highp int;\n";

struct SourceCase {
  // Becomes the test's name suffix, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::string source;
  bool es;
  std::string expected;
};

class ShaderSourceTest : public ::testing::TestWithParam<SourceCase> {};

// Compares the whole text, so one lost or doubled newline at the seam fails.
TEST_P(ShaderSourceTest, TakesThePreambleOfTheContext) {
  EXPECT_EQ(glslForContext(GetParam().source.c_str(), GetParam().es), GetParam().expected);
}

const char* kBody = "in vec2 vUv;\nout vec4 c;\nvoid main() { c = vec4(vUv, 0.0, 1.0); }\n";

// The last case has no newline after its version line: nothing is left to keep, and the preamble
// alone must come back.
INSTANTIATE_TEST_SUITE_P(
    Sources, ShaderSourceTest,
    ::testing::Values(SourceCase{"DesktopUnchanged", "#version 330 core\nvoid main() {}\n", false,
                                 "#version 330 core\nvoid main() {}\n"},
                      SourceCase{"EsReplacesTheVersionLine", "#version 330 core\nvoid main() {}\n",
                                 true, kEsPreamble + "void main() {}\n"},
                      SourceCase{"EsKeepsTheWholeBody", std::string("#version 330 core\n") + kBody,
                                 true, kEsPreamble + kBody},
                      SourceCase{"EsWithoutVersionLineGetsThePreambleInFront", "void main() {}\n",
                                 true, kEsPreamble + "void main() {}\n"},
                      SourceCase{"EsVersionLineAlone", "#version 330 core", true, kEsPreamble}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
