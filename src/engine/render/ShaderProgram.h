// Builds a GL shader program from vertex and fragment sources, for the scene renderer and the
// screen-control drawer. The handle is a plain GL name; GL itself stays in the .cpp files.
#pragma once

#include <string>

namespace engine {

// The linked program's name, or 0 with `error` saying what failed (compile log or link log).
unsigned buildShaderProgram(const char* vertexSource, const char* fragmentSource,
                            std::string& error);

}  // namespace engine
