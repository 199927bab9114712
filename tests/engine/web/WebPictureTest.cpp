// Picture decoding of downloaded icons: PNG and JPEG come out as RGBA rows from the top; every
// other format, and pictures over the size cap, are refused with a reason and no pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/WebLoaderPicture.h"
#include "engine/web/LocalHttpServer.h"
#include "engine/web/SolidJpeg.h"

namespace engine {
namespace {

using testing_web::solidJpeg;

TEST(WebPictureTest, DecodesPngAndJpegToRgbaRowsFromTheTop) {
  // Top row red, bottom row blue.
  const std::string png = testing_web::pngFromRgb(1, 2, std::string("\xff\0\0\0\0\xff", 6));
  Picture p;
  std::string problem;
  ASSERT_TRUE(decodeWebPicture(png, p, problem)) << problem;
  ASSERT_TRUE(p.valid());
  EXPECT_EQ(p.pixels[0], 255) << "the first row (top) is red";
  EXPECT_EQ(p.pixels[4 + 2], 255) << "the second row (bottom) is blue";
  EXPECT_EQ(p.pixels[3], 255) << "opaque";

  ASSERT_TRUE(decodeWebPicture(solidJpeg(8, 8, 0, 200, 0), p, problem)) << problem;
  EXPECT_EQ(p.width, 8);
  EXPECT_GT(p.pixels[1], 150);
  EXPECT_LT(p.pixels[0], 60);
}

// A real PNG whose first data chunk says it is 2 GB long: the decoder would reserve that much.
std::string hugeChunkPng() {
  std::string png = testing_web::solidPng(2, 2, 1, 2, 3);
  const size_t idat = png.find("IDAT") - 4;
  png[idat] = '\x7f';
  png[idat + 1] = png[idat + 2] = png[idat + 3] = '\xff';
  return png;
}

TEST(WebPictureTest, RefusesOtherFormatsAndOversizedPicturesWithAReason) {
  // A 16-bit binary PNM: once read past the end of the decoder's own buffer.
  std::string pnm16 = "P6\n3 3\n65535\n";
  pnm16 += std::string(3 * 3 * 3 * 2, '\x7f');
  std::string bmp(54 + 4, '\0');
  bmp[0] = 'B';
  bmp[1] = 'M';
  bmp[10] = 54;
  bmp[14] = 40;
  bmp[18] = bmp[22] = 1;
  bmp[26] = 1;
  bmp[28] = 24;
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"nothing", "", "no bytes"},
      {"16-bit PNM", pnm16, "not a PNG or JPEG"},
      {"8-bit PGM", "P5\n1 1\n255\n\x10", "not a PNG or JPEG"},
      {"BMP", bmp, "not a PNG or JPEG"},
      {"GIF header", "GIF89a\x01\0\x01\0\0\0\0", "not a PNG or JPEG"},
      {"Photoshop header", "8BPS\0\x01", "not a PNG or JPEG"},
      {"HDR header", "#?RADIANCE\n", "not a PNG or JPEG"},
      {"HTML page", "<html><body>moved</body></html>", "not a PNG or JPEG"},
      {"PNG signature only", std::string("\x89PNG\r\n\x1a\n", 8), "not a picture"},
      {"cut-off PNG", testing_web::solidPng(4, 4, 1, 2, 3).substr(0, 40), "not a picture"},
      {"JPEG signature only", "\xff\xd8\xff", "not a picture"},
      {"PNG claiming a 2 GB chunk", hugeChunkPng(), "claims more bytes than the file has"},
      {"JPEG with an overfull Huffman table",
       std::string("\xff\xd8\xff\xc4\x00\x44\x00", 7) + std::string(16, '\x20') +
           std::string(60, '\x01'),
       "more than 256 codes"},
      {"PNG over the cap", testing_web::solidPng(20, 1, 0, 0, 0), "larger than 16"},
      {"JPEG over the cap", solidJpeg(1, 17, 0, 0, 0), "larger than 16"},
  };
  for (const auto& c : cases) {
    Picture p;
    std::string problem;
    EXPECT_FALSE(decodeWebPicture(c.bytes, p, problem, 16)) << c.what;
    EXPECT_FALSE(p.valid()) << c.what;
    EXPECT_NE(problem.find(c.reason), std::string::npos) << c.what << ": " << problem;
  }
}

}  // namespace
}  // namespace engine
