// The command line of `getaway`: the window by default, `--headless` for the same game with no
// window and no sound card. Parsed strictly; a bad option is an error, never a guess.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  bool help = false;
  // Window.
  int width = 1280;
  int height = 720;
  // --width or --height was given: the window's remembered size does not apply.
  bool sizeGiven = false;
  bool fullscreen = false;
  bool vsync = true;
  // The frame-rate label shows whatever the player's setting says (both modes).
  bool showFps = false;
  // Headless run length: frames wins over seconds; neither means 60 seconds.
  std::optional<double> seconds;
  std::optional<long long> frames;
  double fps = 60.0;
  std::optional<uint32_t> seed;
  std::string inputFile;
  std::string recordFile;
  // The bot plays (headless and in the window, where any input of the player takes over).
  bool autoplay = false;
  // Window: one line a frame, "START WORK" in seconds (START on the monotonic clock at the
  // frame's beginning, WORK from there to the end of the buffer swap), for frame measurements.
  std::string frameTimesFile;
  // Window: "SECONDS PHASE" lines on the same clock, the end of each start-up phase up to the
  // first frame on screen, written once that frame is shown.
  std::string startupTimesFile;
  // Window: the 3D scene's share of the window's width and height (0.5..1); unset, the renderer's
  // suggestion for the GL driver.
  std::optional<float> renderScale;
  // Runs one after another, with seeds seed, seed + 1, ... (fresh engine and scene each).
  int runs = 1;
  // One JSON line per run and a line of aggregates; runs then end at the game-over menu.
  bool stats = false;
  // "Node.Component.field" entries.
  std::vector<std::string> trace;
  bool summary = false;
  bool startRun = false;
  std::string sceneFile;
  std::string dataDir;
  // The more-apps catalogue server's address; empty: the configuration file's, if any.
  std::string catalogueUrl;
};

struct ParseResult {
  Options options;
  std::string error;  // empty on success
};

ParseResult parseCommandLine(const std::vector<std::string>& args);

// What a run's options set for the whole process before a scene loads: the component types,
// where files live (and the settings store reopened there), the seed (the fixed one, or one
// from the clock), the catalogue.
void applyProcessOptions(const Options& options);
// A seed from the wall and the steady clock, different at every start.
uint32_t clockSeed();
const char* usageText();

}  // namespace app
