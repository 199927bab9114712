// Option parsing for the game and the headless runner.
#include "app/CommandLine.h"

#include "app/registerComponents.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/FloatChars.h"
#include "engine/platform/Random.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/Text.h"
#include "engine/platform/WebLoader.h"
#include "game/presentation/SettingsMenu.h"
#include "services/MoreAppsConfig.h"
#include "services/ServicePlatform.h"

#include <charconv>
#include <chrono>
#include <cmath>

namespace app {

namespace {

// The whole string has to be a number: the parse must succeed and also stop exactly at the end.
// "12" passes, while "12x" stops at the x and fails. An empty string fails as well, and so does a
// whole number too large for T, so callers only add their own range tests.
template <class T>
bool parseNumber(const std::string& s, T& out) {
  const char* end = s.data() + s.size();
  std::from_chars_result r;
  if constexpr (std::is_floating_point_v<T>)
    r = engine::parseFloatChars(s.data(), end, out);
  else
    r = std::from_chars(s.data(), end, out);
  return r.ec == std::errc() && r.ptr == end;
}

}  // namespace

const char* usageText() {
  return "usage: getaway [--width W] [--height H] [--fullscreen] [--vsync on|off]\n"
         "               [--scene FILE] [--record FILE] [--seed N] [--data-dir DIR]\n"
         "               [--catalogue-url URL] [--autoplay] [--show-fps]\n"
         "               [--trace Node.Component.field[,...]]\n"
         "               (all also with --headless) [--frame-times FILE]\n"
         "               [--startup-times FILE]\n"
         "               [--render-scale S]\n"
         "       getaway --headless [--seconds S | --frames N] [--fps F] [--seed N]\n"
         "               [--input FILE] [--record FILE]\n"
         "               [--summary] [--start-run] [--scene FILE] [--data-dir DIR]\n"
         "               [--autoplay] [--runs N] [--stats]\n";
}

// Walks the arguments once and stops at the first bad one. Element 0 is already read as an option,
// so the program's name must not be in the list. A repeated option overwrites its earlier value,
// except --trace, which adds to the list. Rules between options wait until the loop is over, so
// the order in which they were typed does not matter.
ParseResult parseCommandLine(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  auto fail = [&r](std::string msg) {
    r.error = std::move(msg);
    return r;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the option's value and moves i past it, so the loop does not read
    // it again as an option. The value is taken whatever it looks like: "--record --stats" records
    // to a file named "--stats". At the end of the list it returns false and leaves i alone.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--show-fps") {
      o.showFps = true;
    } else if (a == "--summary") {
      o.summary = true;
    } else if (a == "--start-run") {
      o.startRun = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--runs") {
      int n = 0;
      // The order of the tests matters: n keeps its initial 0 until a value has been found and
      // parsed, and the range is checked last.
      if (!value(v) || !parseNumber(v, n) || n < 1 || n > 1000000)
        return fail("--runs takes a whole number of runs from 1 to 1000000");
      o.runs = n;
    } else if (a == "--width" || a == "--height") {
      int n = 0;
      if (!value(v) || !parseNumber(v, n) || n < 64 || n > 16384)
        return fail(a + " takes a whole number of pixels from 64 to 16384");
      (a == "--width" ? o.width : o.height) = n;
      o.sizeGiven = true;
    } else if (a == "--vsync") {
      if (!value(v) || (v != "on" && v != "off")) return fail("--vsync takes on or off");
      o.vsync = v == "on";
    } else if (a == "--seconds") {
      double s = 0;
      // The isfinite test is needed besides the range: every ordered comparison with a NaN is
      // false, so it would pass both s <= 0 and s > 1e7.
      if (!value(v) || !parseNumber(v, s) || !std::isfinite(s) || s <= 0 || s > 1e7)
        return fail("--seconds takes a number of seconds above 0");
      o.seconds = s;
    } else if (a == "--frames") {
      long long n = 0;
      // As long as the longest --seconds at 60 frames a second.
      if (!value(v) || !parseNumber(v, n) || n < 1 || n > 600000000)
        return fail("--frames takes a whole number of frames from 1 to 600000000");
      o.frames = n;
    } else if (a == "--fps") {
      double f = 0;
      if (!value(v) || !parseNumber(v, f) || !std::isfinite(f) || f < 1 || f > 10000)
        return fail("--fps takes a frame rate from 1 to 10000");
      o.fps = f;
    } else if (a == "--render-scale") {
      float f = 0;
      if (!value(v) || !parseNumber(v, f) || !std::isfinite(f) || f < 0.5f || f > 1.0f)
        return fail("--render-scale takes the 3D scene's share of the window from 0.5 to 1");
      o.renderScale = f;
    } else if (a == "--seed") {
      uint32_t n = 0;
      // The type sets the range here: 4294967296 does not fit in 32 bits and fails to parse, and
      // from_chars accepts no minus sign for an unsigned type.
      if (!value(v) || !parseNumber(v, n))
        return fail("--seed takes a whole number from 0 to 4294967295");
      o.seed = n;
    } else if (a == "--input" || a == "--record" || a == "--scene" || a == "--data-dir" ||
               a == "--frame-times" || a == "--startup-times") {
      // An empty value is refused because an empty string in Options stands for an option that was
      // not given.
      if (!value(v) || v.empty()) return fail(a + " takes a file or folder");
      (a == "--input"           ? o.inputFile
       : a == "--record"        ? o.recordFile
       : a == "--scene"         ? o.sceneFile
       : a == "--frame-times"   ? o.frameTimesFile
       : a == "--startup-times" ? o.startupTimesFile
                                : o.dataDir) = v;
    } else if (a == "--catalogue-url") {
      if (!value(v) || v.find_first_not_of(" \t") == std::string::npos)
        return fail("--catalogue-url takes the catalogue server's address (http:// or https://)");
      o.catalogueUrl = v;
    } else if (a == "--trace") {
      if (!value(v) || v.empty()) return fail("--trace takes Node.Component.field[,...]");
      size_t start = 0;
      // Runs with start equal to the length too, so that a trailing comma yields an empty last
      // item, which is then refused instead of being silently dropped.
      while (start <= v.size()) {
        size_t comma = v.find(',', start);
        std::string item =
            v.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Splits from the right, so a node's name may itself contain dots. In "Road.Mover.speed"
        // lastDot is 10 and compDot is 4. A dot at position 0 is handled apart, because lastDot -
        // 1 would wrap round to the largest size_t and search the whole string.
        size_t lastDot = item.rfind('.');
        size_t compDot = lastDot == std::string::npos || lastDot == 0
                             ? std::string::npos
                             : item.rfind('.', lastDot - 1);
        // Refuses an item with fewer than two dots or with an empty part: ".Mover.speed" has
        // compDot 0, "Road..speed" has its dots side by side at 4 and 5, and "Road.Mover." ends in
        // its last dot.
        if (compDot == std::string::npos || compDot == 0 || lastDot == compDot + 1 ||
            lastDot + 1 == item.size())
          return fail("--trace: \"" + engine::escapedForLog(item) +
                      "\" is not Node.Component.field");
        o.trace.push_back(item);
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } else {
      return fail("unknown option \"" + engine::escapedForLog(a) + "\"");
    }
  }
  // --trace works in a window too: the browser page reads the game's state from its lines.
  if (!o.headless) {
    // Only a value that differs from the default can be noticed for --runs, so "--runs 1" is
    // accepted with the window.
    if (o.seconds || o.frames || !o.inputFile.empty() || o.summary || o.stats || o.runs != 1)
      return fail("--seconds, --frames, --input, --summary, --runs and --stats go with --headless");
  }
  if (o.headless && !o.frameTimesFile.empty()) return fail("--frame-times goes with the window");
  if (o.headless && !o.startupTimesFile.empty())
    return fail("--startup-times goes with the window");
  if (o.headless && o.renderScale) return fail("--render-scale goes with the window");
  if (o.runs > 1 && (!o.recordFile.empty() || !o.trace.empty()))
    return fail("--record and --trace take a single run, not --runs " + std::to_string(o.runs));
  return r;
}

uint32_t clockSeed() {
  const auto ticks =
      static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count() ^
                            std::chrono::steady_clock::now().time_since_epoch().count());
  // Folds the upper half of the 64-bit value onto the lower, so that all its bits count in the
  // 32-bit seed.
  return static_cast<uint32_t>(ticks ^ (ticks >> 32));
}

// Sets state shared by the whole process, so it has to run before the engine loads a scene. The
// data folder comes first, since the resets after it are there to make its users follow the new
// folder.
void applyProcessOptions(const Options& o) {
  registerGameComponents();
  if (o.dataDir.empty())
    engine::DataPaths::reset();
  else
    engine::DataPaths::setDataDir(o.dataDir);
  // Whatever keeps a file of the data folder open follows the folder just set: a run started
  // again in the same process must not keep the former folder's settings, web cache or
  // game-services profile.
  engine::SettingsStore::resetGlobal();
  engine::WebLoader::resetGlobal();
  services::ServicePlatform::reset();
  // The seed is an optional, and the test below asks whether it was given, not whether it is
  // nonzero: --seed 0 is a fixed seed like any other.
  engine::Random::setSeedOverride(o.seed);
  // Without a fixed seed the generator starts from the clock: its fixed first state would
  // otherwise give every first run the same start patches (the element generator reseeds only
  // after the patches are drawn).
  if (!o.seed) engine::Random::setSeed(clockSeed());
  if (!o.catalogueUrl.empty()) services::MoreAppsConfig::setCatalogueUrlOverride(o.catalogueUrl);
  game::SettingsMenu::setFrameRateForced(o.showFps);
}

}  // namespace app
