// How text lines sit against their reference point: horizontal alignment of each line, and the
// nine anchor points of a text block. Shared by the 3D text label and the screen text controls.
// Content stores them as the integer values listed.
#pragma once

namespace engine {

enum class TextAlignment : int { Left = 0, Center = 1, Right = 2 };

// Which point of the text block lies at the label's node.
enum class TextAnchor : int {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
};

// True for the values listed above; content may hold any integer.
inline bool isValidTextAlignment(TextAlignment a) {
  int v = static_cast<int>(a);
  return v >= 0 && v <= 2;
}
inline bool isValidTextAnchor(TextAnchor a) {
  int v = static_cast<int>(a);
  return v >= 0 && v <= 8;
}

}  // namespace engine
