// A streamed upload lands whole in a real GL buffer: every byte in its place across the seams
// between its pieces, in storage as large as asked (or as the data, when that is larger).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "GlWindowFixture.h"
#include "engine/render/BufferUpload.h"

namespace engine {
namespace {

class BufferUploadTest : public GlWindowFixture {};

TEST_F(BufferUploadTest, StreamedDataLandsWholeInStorageOfTheAskedSize) {
  openWindow(16, 16);
  if (IsSkipped() || HasFatalFailure()) return;
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  struct Case {
    size_t capacity, bytes;
  };
  for (const Case& c : {Case{32768, 0}, Case{32768, 1}, Case{32768, 4095}, Case{32768, 4096},
                        Case{32768, 4097}, Case{32768, 20001}, Case{100, 9000}}) {
    SCOPED_TRACE(c.bytes);
    std::vector<unsigned char> data(c.bytes);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7 + c.bytes);
    streamToBuffer(GL_ARRAY_BUFFER, c.capacity, data.data(), data.size());
    GLint size = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(static_cast<size_t>(size), std::max(c.capacity, c.bytes));
    std::vector<unsigned char> back(c.bytes);
    if (!back.empty()) glGetBufferSubData(GL_ARRAY_BUFFER, 0, c.bytes, back.data());
    EXPECT_EQ(back, data);
  }
  glDeleteBuffers(1, &buffer);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace engine
