// Application state and the link opener. Links come from downloaded catalogues, so they are
// checked strictly and handed to xdg-open as a single argv entry, never to a shell; in the
// browser they open in a new tab, the address passed as data, never as script text.
#include "engine/platform/Application.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/platform/Log.h"
#include "engine/platform/Text.h"

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace engine {

namespace {

#ifdef __EMSCRIPTEN__
constexpr RuntimePlatform kOwnPlatform = RuntimePlatform::WebGLPlayer;
#else
constexpr RuntimePlatform kOwnPlatform = RuntimePlatform::LinuxPlayer;
#endif

struct ApplicationState {
  RuntimePlatform platform = kOwnPlatform;
  bool inEditor = false;
  std::atomic<bool> quitRequested{false};
  std::function<bool(const std::string&)> launcher;
  // Set by the default launcher so openUrl can say why a launch failed.
  std::string launchProblem;
};

ApplicationState& state() {
  static ApplicationState instance;
  return instance;
}

bool isControl(unsigned char c) {
  return c < 0x20 || c == 0x7f;
}

// Empty when the address may be opened, else the reason it is refused.
std::string refusal(std::string_view url) {
  if (url.empty()) return "empty address";
  for (char c : url) {
    if (c == ' ') return "space inside the address";
    if (isControl(static_cast<unsigned char>(c))) return "control character inside the address";
  }
  std::string_view rest;
  if (startsWithNoCase(url, "http://")) {
    rest = url.substr(7);
  } else if (startsWithNoCase(url, "https://")) {
    rest = url.substr(8);
  } else {
    return "only http:// and https:// addresses are opened";
  }
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (const size_t at = authority.rfind('@'); at != authority.npos) {
    authority.remove_prefix(at + 1);
  }
  std::string_view host;
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == authority.npos) return "unclosed [ in the host";
    host = authority.substr(1, close - 1);
  } else {
    host = authority.substr(0, authority.find(':'));
  }
  if (host.empty()) return "no host in the address";
  return {};
}

// Shows the address in a log line without letting it break the line.
std::string printable(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (isControl(static_cast<unsigned char>(c))) {
      static const char kHex[] = "0123456789abcdef";
      const auto byte = static_cast<unsigned char>(c);
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    } else {
      out += c;
    }
  }
  return out;
}

#ifdef __EMSCRIPTEN__
// clang-format off
EM_JS(int, openInBrowserTab, (const char* url), {
  if (typeof window === 'undefined' || typeof window.open !== 'function') return 0;
  window.open(UTF8ToString(url), '_blank', 'noopener');
  return 1;
});
// clang-format on

bool launchWithXdgOpen(const std::string& url) {
  if (!openInBrowserTab(url.c_str())) {
    state().launchProblem = "no browser window to open the link in";
    return false;
  }
  return true;
}
#else
bool launchWithXdgOpen(const std::string& url) {
  std::string program = "xdg-open";
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  if (error != 0) {
    state().launchProblem = std::string("could not start xdg-open: ") + std::strerror(error);
    return false;
  }
  // xdg-open may stay until the browser closes; reap it without holding up the frame.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}
#endif

}  // namespace

RuntimePlatform Application::platform() {
  return state().platform;
}

void Application::setPlatformForTesting(RuntimePlatform platform) {
  state().platform = platform;
}

void Application::resetPlatform() {
  state().platform = kOwnPlatform;
  state().inEditor = false;
}

bool Application::isEditor() {
  return state().inEditor;
}

void Application::setEditorForTesting(bool inEditor) {
  state().inEditor = inEditor;
}

void Application::quit() {
  state().quitRequested = true;
}

bool Application::quitRequested() {
  return state().quitRequested;
}

void Application::resetQuit() {
  state().quitRequested = false;
}

bool Application::openUrl(std::string_view url) {
  const std::string_view cleaned = trimmed(url);
  if (const std::string why = refusal(cleaned); !why.empty()) {
    Log::print("Refused to open link \"", printable(url), "\": ", why);
    return false;
  }
  const std::string address(cleaned);
  ApplicationState& s = state();
  s.launchProblem.clear();
  const bool launched = s.launcher ? s.launcher(address) : launchWithXdgOpen(address);
  if (!launched) {
    Log::print("Could not open link \"", address, "\"", s.launchProblem.empty() ? "" : ": ",
               s.launchProblem);
    return false;
  }
  return true;
}

std::string Application::linkProblem(std::string_view url) {
  return refusal(trimmed(url));
}

void Application::setLinkLauncher(std::function<bool(const std::string&)> launcher) {
  state().launcher = std::move(launcher);
}

void Application::resetLinkLauncher() {
  state().launcher = nullptr;
}

}  // namespace engine
