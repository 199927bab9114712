// Application services the game asks for: which platform it runs on, quitting, and opening a
// web link in the user's browser (the more-apps catalogue and the rate-us button use it).
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// WebGLPlayer is the game in a browser tab, whatever the machine under it.
enum class RuntimePlatform {
  LinuxPlayer,
  WindowsPlayer,
  OSXPlayer,
  Android,
  IPhonePlayer,
  WebGLPlayer
};

class Application {
 public:
  // The build's own platform (WebGLPlayer in the browser build, else LinuxPlayer) unless a test
  // pretends otherwise.
  static RuntimePlatform platform();
  static void setPlatformForTesting(RuntimePlatform platform);
  static void resetPlatform();

  // False: there is no editor around the game; tests can pretend there is.
  static bool isEditor();
  static void setEditorForTesting(bool inEditor);

  // Asks the main loop to end after the current frame.
  static void quit();
  static bool quitRequested();
  static void resetQuit();

  // Opens an http:// or https:// address (surrounding whitespace trimmed, scheme in any case).
  // Anything else, an empty host, spaces or control characters inside are refused. Refusals and
  // failed launches log one line and return false.
  static bool openUrl(std::string_view url);
  // Empty when openUrl would hand the address on, else why it would refuse it.
  static std::string linkProblem(std::string_view url);

  // Receives the cleaned address; returns false when it could not be handed on. The default
  // starts xdg-open directly (no shell), so nothing in the address is ever interpreted.
  static void setLinkLauncher(std::function<bool(const std::string&)> launcher);
  static void resetLinkLauncher();
};

}  // namespace engine
