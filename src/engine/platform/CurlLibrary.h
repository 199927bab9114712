// libcurl opened at run time instead of linked: the library and the ones it brings along (TLS,
// Kerberos, LDAP, SSH, ...) are a good part of what the loader maps before main(), and nothing
// on the way to the first frame needs them. The web loader's worker opens it before its first
// transfer. Desktop only: the browser's transfers are its fetch.
#pragma once

#ifndef __EMSCRIPTEN__
#include <curl/curl.h>

#include <string>

namespace engine {

// The libcurl functions the web loader calls: member, libcurl's name.
#define GETAWAY_CURL_FUNCTIONS(X)                \
  X(easyInit, curl_easy_init)                    \
  X(easySetopt, curl_easy_setopt)                \
  X(easyGetinfo, curl_easy_getinfo)              \
  X(easyCleanup, curl_easy_cleanup)              \
  X(easyStrerror, curl_easy_strerror)            \
  X(multiInit, curl_multi_init)                  \
  X(multiAddHandle, curl_multi_add_handle)       \
  X(multiRemoveHandle, curl_multi_remove_handle) \
  X(multiPerform, curl_multi_perform)            \
  X(multiInfoRead, curl_multi_info_read)         \
  X(multiPoll, curl_multi_poll)                  \
  X(multiWakeup, curl_multi_wakeup)              \
  X(multiCleanup, curl_multi_cleanup)

// Those functions, all set once open() succeeded.
struct CurlLibrary {
#define GETAWAY_CURL_MEMBER(member, name) decltype(&name) member = nullptr;
  GETAWAY_CURL_FUNCTIONS(GETAWAY_CURL_MEMBER)
#undef GETAWAY_CURL_MEMBER

  // The process's table, opened and globally initialised on the first call from any thread
  // (later calls wait for it and get the same answer). Null with `problem` naming the library
  // or the function that is missing.
  static const CurlLibrary* open(std::string& problem);
};

}  // namespace engine
#endif
