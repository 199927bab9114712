// Screen controls on Dear ImGui. Layout comes from the controls themselves (their screen
// rectangles, y up); ImGui draws with y down, so rectangles are flipped on the way in. Pointer
// handling runs before drawing and needs no GL. Dear ImGui's draw lists are drawn by a small GL
// 3.3 / ES 3.0 routine here, through the same GL entry points as the 3D renderer.
#include "engine/ui/ScreenRenderer.h"

#include "engine/loop/Engine.h"
#include "engine/render/BufferUpload.h"
#include "engine/render/QuadShader.h"
#include "engine/render/ShaderProgram.h"

#include <imgui.h>
#include "engine/render/GlApi.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScreenButton.h"
#include "engine/ui/ScreenImage.h"
#include "engine/ui/ScreenText.h"
#include "engine/ui/ScrollView.h"

namespace engine {

namespace {

constexpr float kFontBakePixels = 48.0f;

// Kept this plain, a software rasteriser draws it on a fast path of its own.
const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// For the shapes without a picture (panels, button faces, icons), drawn with no texture: on
// a software rasteriser the texture read is the dearest part of a large panel's pixels.
const char* kFlatFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// For the controls under a folded see-through cover (see ScreenVeil).
const char* kVeiledFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec4 uVeil;  // the covers drawn after this control: rgb added, a the share kept
out vec4 fragColor;
void main() {
  fragColor = vColor * texture(uTexture, vUv);
  fragColor.rgb = clamp(fragColor.rgb, 0.0, 1.0) * uVeil.a + uVeil.rgb;
}
)";

ImU32 toColor(Vec3 rgb, float alpha = 1.0f) {
  auto c = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return IM_COL32(c(rgb.x), c(rgb.y), c(rgb.z), c(alpha));
}

// A draw-list command that changes the veil the following commands are drawn with; its data
// is the ScreenVeil. Never called: the marker is told apart by its address.
void markVeil(const ImDrawList*, const ImDrawCmd*) {}

ScreenRect intersect(const ScreenRect& a, const ScreenRect& b) {
  const float x0 = std::max(a.min.x, b.min.x), y0 = std::max(a.min.y, b.min.y);
  const float x1 = std::min(a.max().x, b.max().x), y1 = std::min(a.max().y, b.max().y);
  return {{x0, y0}, {std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)}};
}

}  // namespace

struct ScreenRenderer::Impl {
  enum class Kind : uint8_t { Text, Image, Button, Scroll };
  struct Entry {
    ScreenControl* control;
    Kind kind;
    ScreenRect rect;  // screen pixels, y up
    ScreenRect clip;  // the scroll views around it, y up
    bool hasImage;    // a button whose node shows an image as its face
  };
  struct PictureTexture {
    std::weak_ptr<const Picture> picture;
    GLuint texture = 0;
    uint64_t seenFrame = 0;
  };

  // Pointer state across frames.
  ScreenButton* pressed = nullptr;
  ScrollView* dragView = nullptr;
  Vec2 pressAt{}, lastAt{};
  bool dragging = false;
  uint64_t generation = 0;
  float wheel = 0;
  Vec2 wheelAt{};

  std::vector<Entry> entries;
  std::vector<ScreenRect> clipStack;
  // Entries before this index lie under the topmost modal control and take no press; 0 with
  // no modal control on screen.
  size_t pressableFrom = 0;
  bool modalShown = false;

  // See-through covers over the whole screen, in drawing order, each with the veil of the
  // covers after it (what the controls drawn between it and the next cover take). When the 3D
  // renderer took the frame's veil they are not drawn: every control and the scene below them
  // take their veil instead (see ScreenVeil).
  struct VeilCover {
    size_t entry;
    ScreenVeil after;
  };
  std::array<VeilCover, 8> veilCovers{};
  size_t veilCoverCount = 0;
  ScreenVeil veilOfAll;      // of every cover, opaque ones too: what the 3D scene takes
  ScreenVeil veilOfFolded;   // of the see-through ones: what the controls before them take
  bool veilsFolded = false;  // this frame's drawing leaves the see-through covers out

  // Drawing; absent in pointer-only mode.
  ImGuiContext* imgui = nullptr;
  // The frame (the clock's count) and size coversScreen laid the controls out for, so that the
  // drawing of the same frame takes that layout instead of making it again; none when unset.
  uint64_t laidOutFrame = UINT64_MAX;
  int laidOutW = 0, laidOutH = 0;
  ImFont* font = nullptr;
  struct Program {
    GLuint id = 0;
    GLint projection = -1, texture = -1, veil = -1;
  };
  // Under a folded cover the veiled one draws everything, the flat shapes through the font's
  // picture (their corners read its white texel).
  Program plain, flat, veiled;
  GLuint vao = 0, vbo = 0, ibo = 0, fontTexture = 0;
  std::unordered_map<const Picture*, PictureTexture> pictures;
  uint64_t frame = 0;
  int framebufferW = 0, framebufferH = 0;

  Impl() {
    entries.reserve(128);
    clipStack.reserve(8);
  }
  ~Impl() {
    for (auto& [p, t] : pictures) glDeleteTextures(1, &t.texture);
    if (fontTexture) glDeleteTextures(1, &fontTexture);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (ibo) glDeleteBuffers(1, &ibo);
    if (vao) glDeleteVertexArrays(1, &vao);
    for (const Program& p : {plain, flat, veiled})
      if (p.id) glDeleteProgram(p.id);
    if (imgui) ImGui::DestroyContext(imgui);
  }

  // The shown controls of the scene, laid out on a w × h screen, in drawing order.
  void layOut(Scene& scene, int w, int h) {
    entries.clear();
    clipStack.clear();
    clipStack.push_back({{0, 0}, {static_cast<float>(w), static_cast<float>(h)}});
    for (size_t i = 0; i < scene.rootCount(); ++i) gather(*scene.rootAt(i), w, h);
    findCovers(w, h);
  }

  // An image control drawn as one rectangle with square corners over every pixel: a cover.
  bool coversAll(const Entry& e, int w, int h) const {
    auto whole = [&](const ScreenRect& rect) {
      return rect.min.x <= 0 && rect.min.y <= 0 && rect.max().x >= static_cast<float>(w) &&
             rect.max().y >= static_cast<float>(h);
    };
    if (e.kind != Kind::Image || !whole(e.rect) || !whole(e.clip)) return false;
    const auto& img = static_cast<const ScreenImage&>(*e.control);
    return !img.picture() && squareCorners(img);
  }
  static bool squareCorners(const ScreenImage& img) {
    return img.fill() || (img.size().x >= ScreenControl::kReferenceWidth &&
                          img.size().y >= ScreenControl::kReferenceHeight);
  }

  void findCovers(int w, int h) {
    veilCoverCount = 0;
    veilOfAll = veilOfFolded = {};
    bool overflow = false;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (!coversAll(entries[i], w, h)) continue;
      const auto& img = static_cast<const ScreenImage&>(*entries[i].control);
      const ScreenVeil v = ScreenVeil::ofCover(img.tint(), img.alpha());
      veilOfAll = veilOfAll.beneath(v);
      // Opaque covers are drawn as they are; they hide, there is nothing to fold.
      if (v.hidesAll() || v.clear()) continue;
      if (veilCoverCount == veilCovers.size()) {
        overflow = true;
        continue;
      }
      veilCovers[veilCoverCount++] = {i, v};
    }
    // Past the capacity none is folded: every cover is blended as it is drawn.
    if (overflow) {
      veilCoverCount = 0;
      veilOfAll = veilOfAll.hidesAll() ? ScreenVeil{0.0f, {}} : ScreenVeil{};
      return;
    }
    ScreenVeil after;
    for (size_t j = veilCoverCount; j-- > 0;) {
      const ScreenVeil own = veilCovers[j].after;
      veilCovers[j].after = after;
      after = own.beneath(after);
    }
    veilOfFolded = after;
  }

  void gather(const SceneNode& node, int w, int h) {
    // Branches without a control are never walked: most of a scene is track and props.
    if (!node.activeSelf() || node.marksBelow(SceneNode::Mark::ScreenControl) == 0) return;
    bool pushed = false;
    // A hidden control hides the controls below its node, not its node's other controls.
    bool hidesChildren = false;
    if (node.ownMarks(SceneNode::Mark::ScreenControl) > 0)
      gatherOwn(node, w, h, pushed, hidesChildren);
    if (!hidesChildren)
      for (size_t i = 0; i < node.childCount(); ++i) gather(*node.childAt(i), w, h);
    if (pushed) clipStack.pop_back();
  }

  // The node's own controls; `pushed` when a scroll view of it now clips what lies below.
  void gatherOwn(const SceneNode& node, int w, int h, bool& pushed, bool& hidesChildren) {
    bool nodeHasImage = false;
    for (const auto& c : node.components()) {
      if (&c->type() == &ScreenImage::staticType()) nodeHasImage = true;
      if (const auto* s = dynamic_cast<const ScreenControl*>(c.get()); s && !s->visible())
        hidesChildren = true;
    }
    for (const auto& c : node.components()) {
      const ComponentType* type = &c->type();
      Kind kind;
      if (type == &ScreenText::staticType())
        kind = Kind::Text;
      else if (type == &ScreenImage::staticType())
        kind = Kind::Image;
      else if (type == &ScreenButton::staticType())
        kind = Kind::Button;
      else if (type == &ScrollView::staticType())
        kind = Kind::Scroll;
      else
        continue;
      auto* control = static_cast<ScreenControl*>(c.get());
      if (!control->visible() || !control->enabled()) continue;
      const ScreenRect rect = control->screenRect(w, h);
      entries.push_back({control, kind, rect, clipStack.back(), nodeHasImage});
      if (kind == Kind::Scroll && !pushed) {
        clipStack.push_back(intersect(clipStack.back(), rect));
        pushed = true;
      }
    }
  }

  bool present(const ScreenControl* c) const {
    for (const Entry& e : entries)
      if (e.control == c) return true;
    return false;
  }

  void findModal() {
    pressableFrom = 0;
    modalShown = false;
    for (size_t i = entries.size(); i-- > 0;)
      if (entries[i].control->modal()) {
        pressableFrom = i;
        modalShown = true;
        break;
      }
  }

  // Escape and Enter on the topmost modal layer: its cancel or submit button, if it has one.
  void handleKeys(const InputState& in) {
    const bool cancel = in.keyPressed(Key::Escape) || in.keyPressed(Key::PadB);
    const bool submit =
        in.keyPressed(Key::Enter) || in.keyPressed(Key::Space) || in.keyPressed(Key::PadA);
    if (!cancel && !submit) return;
    for (size_t i = entries.size(); i-- > pressableFrom;) {
      if (entries[i].kind != Kind::Button) continue;
      auto* b = static_cast<ScreenButton*>(entries[i].control);
      if ((cancel && b->cancel()) || (submit && b->submit())) {
        b->click();
        return;
      }
    }
  }

  const Entry* topmost(Kind kind, Vec2 p) const {
    for (size_t i = entries.size(); i-- > pressableFrom;) {
      const Entry& e = entries[i];
      if (e.kind == kind && e.rect.contains(p) && e.clip.contains(p)) return &e;
    }
    return nullptr;
  }

  void handlePointer(Engine& engine, int w, int h) {
    const InputState& in = engine.input();
    // Components destroyed since the press may have been ours.
    const uint64_t g = engine.scene().destroyGeneration();
    if (g != generation) {
      generation = g;
      if (pressed && !present(pressed)) pressed = nullptr;
      if (dragView && !present(dragView)) dragView = nullptr;
    }
    if (wheel != 0) {
      if (const Entry* e = topmost(Kind::Scroll, wheelAt))
        static_cast<ScrollView*>(e->control)->scrollByPixels(-wheel * kWheelStep);
      wheel = 0;
    }
    // Only a layer that was up before this frame: the key that opened a popup must not close it.
    if (modalShown && in.modalScreenShown()) handleKeys(in);
    const Vec2 p = in.pointerPosition();
    if (in.pointerPressed()) {
      // Where the press began: a press and its release may both fall in this frame.
      const Vec2 at = in.pointerPressPosition();
      const Entry* b = topmost(Kind::Button, at);
      pressed = b ? static_cast<ScreenButton*>(b->control) : nullptr;
      const Entry* s = topmost(Kind::Scroll, at);
      dragView = s ? static_cast<ScrollView*>(s->control) : nullptr;
      pressAt = lastAt = at;
      dragging = false;
    }
    if (dragView && (in.pointerHeld() || in.pointerReleased())) {
      // The view's content moves with the finger at the scale it is drawn at.
      const float dragScale = dragView->contentScale(w, h);
      if (!dragging && Vec2::distance(p, pressAt) > kClickSlop) {
        dragging = true;
        lastAt = pressAt;
      }
      if (dragging && dragScale > 0) {
        dragView->scrollByPixels((p.y - lastAt.y) / dragScale);
        lastAt = p;
      }
    }
    if (in.pointerReleased()) {
      ScreenButton* b = pressed;
      pressed = nullptr;
      dragView = nullptr;
      if (b && !dragging && b->interactable()) {
        const Entry* over = topmost(Kind::Button, p);
        if (over && over->control == b) b->click();
      }
      dragging = false;
    }
  }

  // ImGui coordinates: y down from the top of the screen.
  ImVec2 top(Vec2 p, int h) const { return {p.x, static_cast<float>(h) - p.y}; }

  void clipTo(ImDrawList& dl, const ScreenRect& clip, int h) {
    dl.PushClipRect(top({clip.min.x, clip.max().y}, h), top({clip.max().x, clip.min.y}, h), true);
  }

  void drawText(ImDrawList& dl, const ScreenText& t, const ScreenRect& r, int w, int h) {
    const std::string& text = t.text();
    if (text.empty()) return;
    const float size = t.fontSize() * t.contentScale(w, h);
    const float fontScale = size / font->FontSize;
    const ImU32 col = toColor(t.color());
    const char* s = text.data();
    const char* end = s + text.size();
    float y = static_cast<float>(h) - r.max().y;
    const float left = r.min.x, width = r.size.x;
    while (s < end) {
      const char* nl = static_cast<const char*>(std::memchr(s, '\n', end - s));
      if (!nl) nl = end;
      const char* wrap = width > 0 ? font->CalcWordWrapPositionA(fontScale, s, nl, width) : nl;
      if (wrap <= s) wrap = std::min(nl, s + 1);
      const char* lineEnd = wrap;
      while (lineEnd > s && lineEnd[-1] == ' ') --lineEnd;
      const float lw = font->CalcTextSizeA(size, FLT_MAX, 0.0f, s, lineEnd).x;
      float x = left;
      if (t.alignment() == TextAlignment::Center) x = left + (width - lw) * 0.5f;
      if (t.alignment() == TextAlignment::Right) x = left + width - lw;
      dl.AddText(font, size, {x, y}, col, s, lineEnd);
      y += size;
      s = wrap;
      while (s < nl && *s == ' ') ++s;
      if (s == nl && nl < end) ++s;
    }
  }

  GLuint textureFor(const std::shared_ptr<const Picture>& p) {
    auto [it, fresh] = pictures.try_emplace(p.get());
    PictureTexture& t = it->second;
    t.seenFrame = frame;
    if (!fresh && t.picture.lock() == p) return t.texture;
    if (!t.texture) glGenTextures(1, &t.texture);
    t.picture = p;
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p->width, p->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 p->pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t.texture;
  }

  void dropUnusedPictures() {
    for (auto it = pictures.begin(); it != pictures.end();) {
      if (it->second.seenFrame != frame && it->second.picture.expired()) {
        glDeleteTextures(1, &it->second.texture);
        it = pictures.erase(it);
      } else {
        ++it;
      }
    }
  }

  // A button's icon in a square of side `side` from `at` (upper left, ImGui pixels).
  static void drawIcon(ImDrawList& dl, ScreenButton::Icon icon, ImVec2 at, float side, ImU32 ink) {
    switch (icon) {
      case ScreenButton::Icon::Podium: {
        // Three steps, the middle one highest.
        const float w = side / 3.0f;
        const float heights[3] = {0.6f, 1.0f, 0.4f};
        for (int i = 0; i < 3; ++i)
          dl.AddRectFilled(
              {at.x + w * static_cast<float>(i) + 1.0f, at.y + side * (1 - heights[i])},
              {at.x + w * static_cast<float>(i + 1) - 1.0f, at.y + side}, ink, side * 0.06f);
        break;
      }
      case ScreenButton::Icon::Star: {
        ImVec2 points[10];
        const ImVec2 c{at.x + side * 0.5f, at.y + side * 0.53f};
        for (int i = 0; i < 10; ++i) {
          const float r = (i % 2 == 0 ? 0.5f : 0.21f) * side;
          const float t = -1.5707963f + 0.6283185f * static_cast<float>(i);
          points[i] = {c.x + r * std::cos(t), c.y + r * std::sin(t)};
        }
        // A star is not convex: five triangles round a pentagon.
        for (int i = 0; i < 10; i += 2)
          dl.AddTriangleFilled(points[(i + 9) % 10], points[i], points[(i + 1) % 10], ink);
        ImVec2 inner[5] = {points[1], points[3], points[5], points[7], points[9]};
        dl.AddConvexPolyFilled(inner, 5, ink);
        break;
      }
      case ScreenButton::Icon::Grid: {
        const float cell = side * 0.42f;
        for (int i = 0; i < 4; ++i) {
          const ImVec2 p{at.x + (i % 2) * (side - cell), at.y + (i / 2) * (side - cell)};
          dl.AddRectFilled(p, {p.x + cell, p.y + cell}, ink, cell * 0.25f);
        }
        break;
      }
      case ScreenButton::Icon::None:
        break;
    }
  }

  // Shapes drawn with no texture: the draw list's commands for them name texture 0.
  static void beginFlat(ImDrawList& dl) { dl.PushTextureID(nullptr); }
  static void endFlat(ImDrawList& dl) { dl.PopTextureID(); }

  void buildDrawList(int w, int h) {
    ImDrawList& dl = *ImGui::GetBackgroundDrawList();
    size_t nextCover = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      if (veilsFolded && nextCover < veilCoverCount && veilCovers[nextCover].entry == i) {
        dl.AddCallback(markVeil, &veilCovers[nextCover++].after);
        continue;
      }
      if (e.clip.size.x <= 0 || e.clip.size.y <= 0) continue;
      clipTo(dl, e.clip, h);
      const ImVec2 a = top({e.rect.min.x, e.rect.max().y}, h);
      const ImVec2 b = top({e.rect.max().x, e.rect.min.y}, h);
      switch (e.kind) {
        case Kind::Image: {
          const auto& img = static_cast<const ScreenImage&>(*e.control);
          if (img.picture() && img.picture()->valid()) {
            const GLuint tex = textureFor(img.picture());
            dl.AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), a, b, {0, 0},
                        {1, 1}, toColor(img.tint(), img.alpha()));
          } else {
            // Panels and cards get round corners; a cover over the whole screen stays square.
            const float radius =
                squareCorners(img) ? 0.0f : std::min(e.rect.size.x, e.rect.size.y) * 0.06f;
            beginFlat(dl);
            dl.AddRectFilled(a, b, toColor(img.tint(), img.alpha()), radius);
            endFlat(dl);
          }
          break;
        }
        case Kind::Text:
          drawText(dl, static_cast<const ScreenText&>(*e.control), e.rect, w, h);
          break;
        case Kind::Button: {
          const auto& btn = static_cast<const ScreenButton&>(*e.control);
          const bool down = pressed == &btn && !dragging;
          const float radius = std::min(e.rect.size.x, e.rect.size.y) * 0.15f;
          if (!e.hasImage) {
            Vec3 face = !btn.interactable() ? Vec3{0.45f, 0.45f, 0.45f}
                        : down              ? btn.color() * 0.75f
                                            : btn.color();
            beginFlat(dl);
            dl.AddRectFilled(a, b, toColor(face), radius);
            endFlat(dl);
          } else if (down) {
            beginFlat(dl);
            dl.AddRectFilled(a, b, IM_COL32(0, 0, 0, 70), radius);
            endFlat(dl);
          }
          const ImU32 ink =
              btn.interactable() ? IM_COL32(255, 255, 255, 255) : IM_COL32(210, 210, 210, 255);
          // A label beside an icon is a little smaller, so that both fit a phone's row.
          const bool withIcon = btn.icon() != ScreenButton::Icon::None;
          const float size = e.rect.size.y * (withIcon ? 0.38f : 0.45f);
          const ImVec2 ts = btn.label().empty()
                                ? ImVec2{0, 0}
                                : font->CalcTextSizeA(size, FLT_MAX, 0.0f, btn.label().c_str());
          // The icon and the label, side by side, centred together on the face.
          const float iconSide = withIcon ? size : 0.0f;
          const float gap = iconSide > 0 && ts.x > 0 ? size * 0.35f : 0.0f;
          const float left = (a.x + b.x - (iconSide + gap + ts.x)) * 0.5f;
          if (iconSide > 0) {
            beginFlat(dl);
            drawIcon(dl, btn.icon(), {left, (a.y + b.y - iconSide) * 0.5f}, iconSide, ink);
            endFlat(dl);
          }
          if (!btn.label().empty())
            dl.AddText(font, size, {left + iconSide + gap, (a.y + b.y - ts.y) * 0.5f}, ink,
                       btn.label().c_str());
          break;
        }
        case Kind::Scroll:
          break;  // the viewport itself is clear; its content draws inside its clip
      }
      dl.PopClipRect();
    }
  }

  // The vertex attributes of the bound vertex buffer, starting `firstVertex` vertices in.
  static void pointAttributes(unsigned firstVertex) {
    const size_t base = firstVertex * sizeof(ImDrawVert);
    auto at = [base](size_t member) { return reinterpret_cast<void*>(base + member); };
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          at(offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          at(offsetof(ImDrawVert, uv)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                          at(offsetof(ImDrawVert, col)));
  }

  // The program for a command (`flatShape`: a shape with no texture) drawn under `v`.
  const Program& programFor(bool flatShape, const ScreenVeil& v) const {
    return !v.clear() ? veiled : flatShape ? flat : plain;
  }
  static void useProgram(const Program& p, const ScreenVeil& v, const float* projection) {
    glUseProgram(p.id);
    glUniformMatrix4fv(p.projection, 1, GL_FALSE, projection);
    glUniform1i(p.texture, 0);
    if (p.veil >= 0) glUniform4f(p.veil, v.add.x, v.add.y, v.add.z, v.keep);
  }

  // Blended over what is drawn, in the order drawn, each command inside its clip rectangle.
  static void setDrawStates() {
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
  }

  int drawImGui(int w, int h) {
    ImDrawData* data = ImGui::GetDrawData();
    if (!data || data->CmdListsCount == 0) return 0;
    int calls = 0;
    glViewport(0, 0, w, h);
    setDrawStates();
    const float W = static_cast<float>(w), H = static_cast<float>(h);
    const float projection[16] = {2.0f / W, 0, 0, 0, 0, -2.0f / H, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
    // An opaque cover is drawn as it is, so the controls before the first folded cover take
    // only the folded ones' veil.
    ScreenVeil veil = veilsFolded ? veilOfFolded : ScreenVeil{};
    const Program* bound = nullptr;
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    const GLenum indexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    for (int n = 0; n < data->CmdListsCount; ++n) {
      const ImDrawList* list = data->CmdLists[n];
      const size_t vertexBytes = list->VtxBuffer.Size * sizeof(ImDrawVert);
      const size_t indexBytes = list->IdxBuffer.Size * sizeof(ImDrawIdx);
      streamToBuffer(GL_ARRAY_BUFFER, vertexBytes, list->VtxBuffer.Data, vertexBytes);
      streamToBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBytes, list->IdxBuffer.Data, indexBytes);
      pointAttributes(0);
      unsigned boundVtxOffset = 0;
      for (const ImDrawCmd& cmd : list->CmdBuffer) {
        if (cmd.UserCallback == markVeil) {
          veil = *static_cast<const ScreenVeil*>(cmd.UserCallbackData);
          bound = nullptr;
        }
        if (cmd.UserCallback || cmd.ElemCount == 0) continue;
        const ImVec4 c = cmd.ClipRect;
        if (c.z <= c.x || c.w <= c.y) continue;
        glScissor(static_cast<GLint>(c.x), static_cast<GLint>(H - c.w),
                  static_cast<GLsizei>(c.z - c.x), static_cast<GLsizei>(c.w - c.y));
        const bool flatShape = cmd.TextureId == nullptr;
        const Program& program = programFor(flatShape, veil);
        if (&program != bound) {
          useProgram(program, veil, projection);
          bound = &program;
        }
        glBindTexture(GL_TEXTURE_2D,
                      flatShape ? fontTexture
                                : static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.TextureId)));
        // WebGL2 has no base-vertex draw, so the attributes start at the command's first vertex.
        if (cmd.VtxOffset != boundVtxOffset) {
          pointAttributes(cmd.VtxOffset);
          boundVtxOffset = cmd.VtxOffset;
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), indexType,
                       reinterpret_cast<void*>(cmd.IdxOffset * sizeof(ImDrawIdx)));
        ++calls;
      }
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    glUseProgram(0);
    return calls;
  }
};

ScreenRenderer::ScreenRenderer() : impl_(std::make_unique<Impl>()) {}
ScreenRenderer::ScreenRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ScreenRenderer::~ScreenRenderer() = default;

void ScreenRenderer::prepareShaders() {
  Impl& r = *impl_;
  // Three vertices of zeros: one triangle with no area, in the states drawImGui() sets, over
  // the font's picture (the texture most controls draw with).
  const ImDrawVert vertices[3] = {};
  const ImDrawIdx indices[3] = {0, 1, 2};
  glViewport(0, 0, 1, 1);
  Impl::setDrawStates();
  glUseProgram(r.plain.id);
  glUniform1i(r.plain.texture, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, r.fontTexture);
  glBindVertexArray(r.vao);
  glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.ibo);
  glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STREAM_DRAW);
  Impl::pointAttributes(0);
  for (GLuint program : {r.plain.id, r.flat.id}) {
    glUseProgram(program);
    glDrawElements(GL_TRIANGLES, 3, sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                   nullptr);
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
}

std::unique_ptr<ScreenRenderer> ScreenRenderer::create(std::string& error,
                                                       const std::filesystem::path& fontFile) {
  if (!glContextSufficient()) {
    error = "the screen controls need OpenGL 3.3";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  Impl& r = *impl;
  for (auto [p, fragment] : {std::pair{&r.plain, kFragment}, std::pair{&r.flat, kFlatFragment},
                             std::pair{&r.veiled, kVeiledFragment}}) {
    p->id = buildShaderProgram(kQuadVertexShader, fragment, error);
    if (!p->id) {
      error = "screen controls: " + error;
      return nullptr;
    }
    p->projection = glGetUniformLocation(p->id, "uViewProjection");
    p->texture = glGetUniformLocation(p->id, "uTexture");
    p->veil = glGetUniformLocation(p->id, "uVeil");
  }
  glGenVertexArrays(1, &r.vao);
  glGenBuffers(1, &r.vbo);
  glGenBuffers(1, &r.ibo);
  glBindVertexArray(r.vao);
  glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  r.pointAttributes(0);
  glBindVertexArray(0);

  r.imgui = ImGui::CreateContext();
  ImGui::SetCurrentContext(r.imgui);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  const std::filesystem::path font = fontFile.empty() ? defaultFontFile() : fontFile;
  std::error_code ec;
  if (std::filesystem::is_regular_file(font, ec))
    r.font = io.Fonts->AddFontFromFileTTF(font.c_str(), kFontBakePixels, nullptr,
                                          io.Fonts->GetGlyphRangesDefault());
  if (!r.font) {
    Log::print("ScreenRenderer: cannot read the font ", font,
               "; screen controls use the built-in font");
    ImFontConfig config;
    config.SizePixels = 13.0f;
    r.font = io.Fonts->AddFontDefault(&config);
  }
  unsigned char* pixels = nullptr;
  int fw = 0, fh = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &fw, &fh);
  glGenTextures(1, &r.fontTexture);
  glBindTexture(GL_TEXTURE_2D, r.fontTexture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, fw, fh, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(r.fontTexture)));
  if (glGetError() != GL_NO_ERROR) {
    error = "the GL context refused the screen controls' setup";
    return nullptr;
  }
  return std::unique_ptr<ScreenRenderer>(new ScreenRenderer(std::move(impl)));
}

void ScreenRenderer::setFramebufferSize(int width, int height) {
  impl_->framebufferW = width;
  impl_->framebufferH = height;
}

void ScreenRenderer::addWheel(float notches, Vec2 pixel) {
  impl_->wheel += notches;
  impl_->wheelAt = pixel;
}

void ScreenRenderer::afterInput(Engine& engine) {
  InputState& in = engine.input();
  const Vec2 p = in.pointerPosition();
  const bool touching = in.pointerHeld() || in.pointerPressed() || in.pointerReleased();
  // While a modal control is up, every press is its.
  bool over = touching && impl_->modalShown;
  if (touching)
    for (const auto& e : impl_->entries) over = over || (e.rect.contains(p) && e.clip.contains(p));
  // A press that began on a control keeps it until released, even if the finger slides off.
  in.setPointerOverScreenControl(over || impl_->pressed != nullptr || impl_->dragView != nullptr);
  in.setModalScreenShown(impl_->modalShown);
}

ScreenVeil ScreenRenderer::takeScreenVeil(Engine& engine, int width, int height) {
  Impl& r = *impl_;
  if (!r.imgui || width <= 0 || height <= 0) return {};
  // The layout the frame's drawing then takes: nothing changes the scene in between.
  r.layOut(engine.scene(), width, height);
  r.laidOutFrame = engine.clock().frameCount();
  r.laidOutW = width;
  r.laidOutH = height;
  return r.veilOfAll;
}

void ScreenRenderer::render(Engine& engine) {
  Impl& r = *impl_;
  ++r.frame;
  drawCalls_ = 0;
  const int w = r.framebufferW > 0 ? r.framebufferW : engine.input().screenWidth();
  const int h = r.framebufferH > 0 ? r.framebufferH : engine.input().screenHeight();
  if (w <= 0 || h <= 0) return;
  // Only the layout whose veil the 3D renderer took leaves its covers out.
  r.veilsFolded =
      r.laidOutFrame == engine.clock().frameCount() && r.laidOutW == w && r.laidOutH == h;
  if (!r.veilsFolded) r.layOut(engine.scene(), w, h);
  r.laidOutFrame = UINT64_MAX;
  r.findModal();
  r.handlePointer(engine, w, h);
  if (!r.imgui) return;

  ImGui::SetCurrentContext(r.imgui);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = {static_cast<float>(w), static_cast<float>(h)};
  io.DisplayFramebufferScale = {1, 1};
  const float dt = engine.clock().frameDuration();
  io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
  const Vec2 p = engine.input().pointerPosition();
  io.MousePos = {p.x, static_cast<float>(h) - p.y};
  io.MouseDown[0] = engine.input().pointerHeld();
  ImGui::NewFrame();
  // Controls that changed the scene this frame are drawn as they are after the change.
  r.buildDrawList(w, h);
  ImGui::Render();
  drawCalls_ = r.drawImGui(w, h);
  if (r.frame % 120 == 0) r.dropUnusedPictures();
}

}  // namespace engine
