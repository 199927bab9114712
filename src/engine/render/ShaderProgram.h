// Builds a GL shader program from vertex and fragment sources, for the scene renderer and the
// screen-control drawer. The handle is a plain GL name; GL itself stays in the .cpp files.
// Sources are written once, opening with "#version 330 core"; on an OpenGL ES context (WebGL2)
// that line is swapped for the ES 3.00 preamble when the program is built.
#pragma once

#include <string>

namespace engine {

// The linked program's name, or 0 with `error` saying what failed (compile log or link log).
unsigned buildShaderProgram(const char* vertexSource, const char* fragmentSource,
                            std::string& error);

// The source as the context takes it: unchanged for desktop GL; for ES the leading version
// line becomes "#version 300 es" with high float and int precision (ES fragment shaders have no
// default float precision). A source without a version line gets the preamble in front.
std::string glslForContext(const char* source, bool es);

}  // namespace engine
