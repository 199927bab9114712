// Fuzzes the web loader's picture decoding with arbitrary downloads: a refusal must say why,
// and a decoded picture must be complete and within the size cap.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/platform/WebLoaderPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  engine::Picture picture;
  std::string problem;
  constexpr int kSide = 1024;  // keeps each run small
  if (engine::decodeWebPicture(bytes, picture, problem, kSide)) {
    if (!picture.valid() || picture.width > kSide || picture.height > kSide) std::abort();
  } else if (problem.empty() || picture.valid()) {
    std::abort();
  }
  return 0;
}
