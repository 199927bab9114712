// Compile, link and report, once for both drawers; the GLSL preamble chosen from the context.
#include "engine/render/ShaderProgram.h"

#include <cstring>

#include "engine/render/GlApi.h"

namespace engine {

// Turns a vertex and a fragment source into a linked program. Each source is fitted to the current
// context and compiled; the first step that fails puts its log in `error` and yields 0, with the
// GL objects made so far deleted. For ES a leading version line is cut through its newline, since
// GLSL wants #version first.
std::string glslForContext(const char* source, bool es) {
  if (!es) return source;
  const char* body = source;
  if (std::strncmp(body, "#version", 8) == 0) {
    const char* eol = std::strchr(body, '\n');
    body = eol ? eol + 1 : body + std::strlen(body);
  }
  return std::string("#version 300 es\nprecision highp float;\nprecision highp int;\n") + body;
}

namespace {

GLuint compile(GLenum kind, const char* source, std::string& error) {
  // A named local, because `chars` points into it until glShaderSource has copied the text.
  const std::string text = glslForContext(source, glContextIsEs());
  const char* chars = text.c_str();
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &chars, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader does not compile: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

unsigned buildShaderProgram(const char* vertex, const char* fragment, std::string& error) {
  GLuint vs = compile(GL_VERTEX_SHADER, vertex, error);
  if (!vs) return 0;
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // While attached, the shaders are only flagged for deletion; GL frees them with the program, so
  // neither exit below has to.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("shader program does not link: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace engine
