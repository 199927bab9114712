// Runs one of the project's own programs (the game binary, the bake or model tools) from a test
// and hands back its exit code and everything it printed on both streams.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace testing_support {

struct ToolRun {
  int code;            // the exit status, or -1 when the program could not start or was killed
  std::string output;  // standard output and standard error, interleaved as written
};

inline ToolRun runTool(const std::string& program, const std::string& arguments) {
  const std::string command = program + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, "cannot start " + command};
  std::string output;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) output.append(buf, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

}  // namespace testing_support
