// Font baking and text layout on stb_truetype.
#include "engine/render/GlyphAtlas.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/platform/FileText.h"
#include "engine/scene/ContentLibrary.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace engine {

namespace {

// Next code point of UTF-8 text; malformed bytes come out as U+FFFD one byte at a time.
uint32_t nextCodepoint(std::string_view s, size_t& i) {
  // The caller guarantees i is inside the text. Each path moves i forward by at least one byte,
  // which is what ends the callers' loops.
  const uint8_t c = static_cast<uint8_t>(s[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  // The lead byte's high bits give the number of continuation bytes: 110 means one, 1110 two,
  // 11110 three. A stray continuation byte matches none and gets 0.
  const int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 0;
  if (extra == 0 || i + extra >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  // Keeps the payload bits of the lead byte: 5, 4 or 3 of them. For C3 A9 that leaves 3, and the
  // loop makes (3 << 6) | 0x29 = 0xE9.
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const uint8_t b = static_cast<uint8_t>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      // Skips only the lead byte, so the byte that broke the sequence is decoded afresh next time.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  i += extra + 1;
  return cp;
}

}  // namespace

bool GlyphAtlas::load(const std::filesystem::path& fontFile, float pixelHeight,
                      std::string& error) {
  // Emptied first because loaded() looks at the pixels: a failed reload then leaves no old font
  // behind.
  pixels_.clear();
  glyphs_.clear();
  // In one read: byte by byte, a font of some hundred kilobytes costs milliseconds at start-up.
  std::string bytes, problem;
  if (!readTextFile(fontFile, bytes, problem)) {
    error = "cannot read the font " + fontFile.string() + ": " + problem;
    return false;
  }
  const auto* ttf = reinterpret_cast<const unsigned char*>(bytes.data());
  stbtt_fontinfo info;
  // The length is tested before stb_truetype sees the data, as it is handed a bare pointer and no
  // size.
  if (bytes.size() < 12 || stbtt_GetFontOffsetForIndex(ttf, 0) < 0 ||
      !stbtt_InitFont(&info, ttf, stbtt_GetFontOffsetForIndex(ttf, 0))) {
    error = "the font " + fontFile.string() + " is not a TrueType font";
    return false;
  }
  const int count = static_cast<int>(kLast - kFirst + 1);
  std::vector<stbtt_packedchar> packed(count);
  // Grow the bitmap until every glyph fits.
  for (int size = 512; size <= 4096; size *= 2) {
    width_ = size;
    height_ = size;
    std::vector<uint8_t> bitmap(static_cast<size_t>(size) * size);
    stbtt_pack_context pc;
    // The 1 is a pixel of padding between glyphs, which keeps neighbours from bleeding in when the
    // texture is filtered.
    if (!stbtt_PackBegin(&pc, bitmap.data(), size, size, 0, 1, nullptr)) break;
    stbtt_PackSetOversampling(&pc, 1, 1);
    // Returns 0 when some glyph found no room; the next size then starts over with a fresh bitmap.
    int ok = stbtt_PackFontRange(&pc, ttf, 0, pixelHeight, kFirst, count, packed.data());
    stbtt_PackEnd(&pc);
    if (ok) {
      pixels_ = std::move(bitmap);
      break;
    }
  }
  if (pixels_.empty()) {
    error = "the font " + fontFile.string() + " does not fit in a 4096 pixel atlas";
    return false;
  }
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  const float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
  ascent_ = static_cast<float>(ascent) * scale;
  // stb_truetype gives descent as a negative number below the baseline, so subtracting it adds:
  // 1900 and -500 with no gap make 2400 font units.
  lineHeight_ = static_cast<float>(ascent - descent + gap) * scale;
  // Layout divides by the line height, so it must stay above zero.
  if (lineHeight_ <= 0) lineHeight_ = pixelHeight;
  glyphs_.resize(count);
  for (int i = 0; i < count; ++i) {
    const stbtt_packedchar& p = packed[i];
    glyphs_[i] = {p.xoff,
                  p.yoff,
                  p.xoff2,
                  p.yoff2,
                  static_cast<float>(p.x0) / width_,
                  static_cast<float>(p.y0) / height_,
                  static_cast<float>(p.x1) / width_,
                  static_cast<float>(p.y1) / height_,
                  p.xadvance};
  }
  return true;
}

const GlyphAtlas::Glyph& GlyphAtlas::glyphFor(uint32_t cp) const {
  // Also replaces the control codes 127 to 159, which lie within the baked range. After this the
  // index is within glyphs_, provided the atlas is loaded.
  if (cp < kFirst || cp > kLast || (cp >= 127 && cp < 160)) cp = '?';
  return glyphs_[cp - kFirst];
}

float GlyphAtlas::lineWidth(std::string_view line) const {
  if (!loaded()) return 0;
  float pen = 0;
  for (size_t i = 0; i < line.size();) {
    uint32_t cp = nextCodepoint(line, i);
    if (cp == '\n') break;
    pen += glyphFor(cp).advance;
  }
  // The pen runs in baked pixels; dividing by the line height gives line units. Advances alone are
  // summed, without kerning, and layout has to step the same way for alignment to fit.
  return pen / lineHeight_;
}

Vec2 GlyphAtlas::layout(std::string_view text, TextAlignment alignment,
                        std::vector<GlyphQuad>& out) const {
  if (!loaded()) return {};
  // First pass: the block's width, the widest line.
  float blockWidth = 0;
  int lines = 1;
  // Runs at least once, so empty text counts as one line, and a trailing newline adds an empty
  // line.
  for (size_t start = 0;;) {
    size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    blockWidth = std::max(blockWidth, lineWidth(line));
    if (end == std::string_view::npos) break;
    ++lines;
    start = end + 1;
  }
  const float inv = 1.0f / lineHeight_;
  int lineIndex = 0;
  for (size_t start = 0;;) {
    size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    float lw = lineWidth(line);
    // In a block 10 wide, a line of 6 starts at 2 when centred and at 4 when right-aligned.
    float x = alignment == TextAlignment::Center  ? (blockWidth - lw) * 0.5f
              : alignment == TextAlignment::Right ? blockWidth - lw
                                                  : 0.0f;
    const float baseline = -static_cast<float>(lineIndex) - ascent_ * inv;
    float pen = 0;
    for (size_t i = 0; i < line.size();) {
      const Glyph& g = glyphFor(nextCodepoint(line, i));
      // A glyph without area, such as a space, yields no quad but still moves the pen.
      if (g.x1 > g.x0 && g.y1 > g.y0) {
        GlyphQuad q;
        // Baked offsets grow downwards and quads upwards, so the glyph's lower edge y1 becomes the
        // minimum, and v1 goes with it to keep the letter upright.
        q.min = {x + (pen + g.x0) * inv, baseline - g.y1 * inv};
        q.max = {x + (pen + g.x1) * inv, baseline - g.y0 * inv};
        q.uvMin = {g.u0, g.v1};
        q.uvMax = {g.u1, g.v0};
        out.push_back(q);
      }
      pen += g.advance;
    }
    if (end == std::string_view::npos) break;
    ++lineIndex;
    start = end + 1;
  }
  return {blockWidth, static_cast<float>(lines)};
}

std::filesystem::path defaultFontFile() {
  const std::filesystem::path candidates[] = {
      defaultAssetsDir() / "fonts" / "DejaVuSans-Bold.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
  };
  std::error_code ec;
  // The error code overload keeps a failed file query from throwing; the search just moves on.
  for (const auto& c : candidates)
    if (std::filesystem::is_regular_file(c, ec)) return c;
  // Returned even though it was not found, so that load() fails with a message naming a concrete
  // path.
  return candidates[2];
}

}  // namespace engine
