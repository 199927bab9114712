// The vertex shader both drawers use for their flat, textured, coloured quads: the scene
// renderer's 3D text and the screen-control drawer's text, pictures and frames. Attribute 0 is
// the position (the screen drawer gives x and y only; GL fills z with 0), 1 the texture
// coordinate, 2 the colour with alpha; uViewProjection takes the position to clip space.
#pragma once

namespace engine {

extern const char* const kQuadVertexShader;

}  // namespace engine
