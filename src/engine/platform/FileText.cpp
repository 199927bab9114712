// Opens without blocking (so a FIFO with no writer cannot stall start-up), checks the kind of
// file on the open descriptor and only then reads.
#include "engine/platform/FileText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

bool readTextFile(const std::filesystem::path& file, std::string& out, std::string& problem,
                  size_t maxBytes) {
  out.clear();
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    problem = std::string("cannot be read (") + std::strerror(errno) + ")";
    return false;
  }
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0;
  if (!ok) {
    problem = std::string("cannot be read (") + std::strerror(errno) + ")";
  } else if (S_ISDIR(info.st_mode)) {
    problem = "is a folder, not a file";
    ok = false;
  } else if (!S_ISREG(info.st_mode)) {
    problem = "is not a regular file";
    ok = false;
  } else if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
    problem = "is larger than " + std::to_string(maxBytes) + " bytes";
    ok = false;
  }
  // Room for the whole file at once: content files run to hundreds of kilobytes, and growing
  // the answer as it is read would copy them over and over.
  if (ok) out.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  while (ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      problem = std::string("cannot be read (") + std::strerror(errno) + ")";
      ok = false;
    } else if (out.size() + static_cast<size_t>(n) > maxBytes) {
      problem = "is larger than " + std::to_string(maxBytes) + " bytes";
      ok = false;
    } else {
      out.append(buffer, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  if (!ok) out.clear();
  return ok;
}

}  // namespace engine
