// Reads a whole outside file (content, configuration, input script) into memory, refusing what
// is not a regular file: a FIFO or a device in place of a file would block or never end.
// Used by the content loader, the configuration readers and the scripted input.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

// Largest file read, bytes: content and configuration files are a few hundred kilobytes.
constexpr size_t kMaxTextFileBytes = size_t{64} << 20;

// True with `out` holding the file's bytes; false with `problem` saying why (no file name: the
// caller names the file in its own message).
bool readTextFile(const std::filesystem::path& file, std::string& out, std::string& problem,
                  size_t maxBytes = kMaxTextFileBytes);

}  // namespace engine
