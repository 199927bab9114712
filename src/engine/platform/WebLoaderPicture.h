// Turns downloaded bytes into a Picture. Only PNG and JPEG are read (what an icon is); any
// other bytes are refused by their signature. Used by the web loader's worker and by the picture
// fuzz target; any thread may call it.
#pragma once

#include <string>
#include <string_view>

#include "engine/render/Picture.h"

namespace engine {

// Largest width or height accepted, pixels: bigger pictures are refused before decoding so a
// tiny file cannot claim gigabytes.
constexpr int kMaxWebPictureSide = 4096;

// True with `out` filled (RGBA8, rows from the top); false with `problem` saying why.
bool decodeWebPicture(std::string_view bytes, Picture& out, std::string& problem,
                      int maxSide = kMaxWebPictureSide);

}  // namespace engine
