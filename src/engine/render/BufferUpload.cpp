// Pieces of a streamed upload; see BufferUpload.h.
#include "engine/render/BufferUpload.h"

#include <algorithm>
#include <cstdint>

namespace engine {

namespace {

#ifdef __EMSCRIPTEN__
// A browser's GL queues nothing on another thread: one call is cheapest.
constexpr size_t kPieceBytes = 4096;
#else
// Bytes a piece: under the 8 KiB a queue entry of Mesa's threaded GL holds, header included.
constexpr size_t kPieceBytes = 4096;
#endif

}  // namespace

void streamToBuffer(GLenum target, size_t capacity, const void* data, size_t bytes) {
  glBufferData(target, static_cast<GLsizeiptr>(std::max(capacity, bytes)), nullptr, GL_STREAM_DRAW);
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t at = 0; at < bytes; at += std::min(kPieceBytes, bytes - at))
    glBufferSubData(target, static_cast<GLintptr>(at),
                    static_cast<GLsizeiptr>(std::min(kPieceBytes, bytes - at)), p + at);
}

}  // namespace engine
