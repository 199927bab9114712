// dlopen and dlsym of libcurl's soname, once per process.
#include "engine/platform/CurlLibrary.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>

#include <mutex>
#include <string>
#include <type_traits>

namespace engine {

namespace {

constexpr const char* kSoname = "libcurl.so.4";

struct Opened {
  CurlLibrary library;
  std::string problem;  // empty when the table is complete
};

Opened openLibrary() {
  Opened o;
  void* handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    o.problem = std::string("the web library ") + kSoname + " cannot be loaded" +
                (why ? std::string(" (") + why + ")" : std::string());
    return o;
  }
  CurlLibrary& c = o.library;
  auto find = [&](auto& slot, const char* name) {
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(handle, name));
    if (!slot && o.problem.empty())
      o.problem = std::string("the web library ") + kSoname + " has no " + name;
  };
#define GETAWAY_CURL_FIND(member, name) find(c.member, #name);
  GETAWAY_CURL_FUNCTIONS(GETAWAY_CURL_FIND)
#undef GETAWAY_CURL_FIND
  decltype(&curl_global_init) globalInit = nullptr;
  find(globalInit, "curl_global_init");
  if (o.problem.empty() && globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
    o.problem = std::string("the web library ") + kSoname + " did not start";
  // The library stays open for the rest of the process, as a linked one would.
  return o;
}

}  // namespace

const CurlLibrary* CurlLibrary::open(std::string& problem) {
  static std::once_flag once;
  static Opened opened;
  std::call_once(once, [] { opened = openLibrary(); });
  problem = opened.problem;
  return opened.problem.empty() ? &opened.library : nullptr;
}

}  // namespace engine
#endif
