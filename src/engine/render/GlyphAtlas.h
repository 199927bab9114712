// A font baked into one coverage bitmap with stb_truetype (Latin-1), and text laid out from it
// as quads: the 3D labels and the screen labels share it. The GL renderer uploads the bitmap as
// a texture; layout works without a GPU, so tests can check it directly.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vec3.h"
#include "engine/render/TextAlignment.h"

namespace engine {

// One glyph's rectangle in line units (the line height is 1), x right and y up, with its place
// in the atlas (u right, v down, 0..1).
struct GlyphQuad {
  Vec2 min, max;
  Vec2 uvMin, uvMax;
};

class GlyphAtlas {
 public:
  // Bakes the font at `pixelHeight` pixels a line. False, with `error` naming the file and what
  // is wrong, when the file cannot be read or is not a font; the atlas is then empty.
  bool load(const std::filesystem::path& fontFile, float pixelHeight, std::string& error);
  bool loaded() const { return !pixels_.empty(); }

  int width() const { return width_; }
  int height() const { return height_; }
  // One byte of coverage a pixel, rows from the top.
  const std::vector<uint8_t>& pixels() const { return pixels_; }

  // Lays out UTF-8 text, lines split at '\n', appending one quad a drawn glyph to `out`. The
  // block's upper left corner is at (0, 0); lines go down by 1 each; each line sits across the
  // block's width by `alignment`. Returns the block's size in line units. Characters outside
  // the atlas show as '?'. Allocates nothing once `out` has grown to the text's size.
  Vec2 layout(std::string_view utf8, TextAlignment alignment, std::vector<GlyphQuad>& out) const;
  // Width of one line in line units, as layout places it.
  float lineWidth(std::string_view utf8Line) const;

 private:
  struct Glyph {
    float x0, y0, x1, y1;  // offsets from the pen on the baseline, baked pixels, y down
    float u0, v0, u1, v1;
    float advance;  // baked pixels
  };
  static constexpr uint32_t kFirst = 32;
  static constexpr uint32_t kLast = 255;
  const Glyph& glyphFor(uint32_t codepoint) const;

  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;
  std::vector<Glyph> glyphs_;  // kFirst..kLast
  float lineHeight_ = 1;       // baked pixels
  float ascent_ = 0;           // baked pixels above the baseline
};

// The font text is drawn with: the game's assets/fonts/DejaVuSans-Bold.ttf when present, else
// the system's DejaVu Sans Bold, else DejaVu Sans (package fonts-dejavu-core).
std::filesystem::path defaultFontFile();

}  // namespace engine
