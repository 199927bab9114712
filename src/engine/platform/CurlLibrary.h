// libcurl opened at run time instead of linked: the library and the ones it brings along (TLS,
// Kerberos, LDAP, SSH, ...) are a good part of what the loader maps before main(), and nothing
// on the way to the first frame needs them. The web loader's worker opens it before its first
// transfer. Desktop only: the browser's transfers are its fetch.
#pragma once

#ifndef __EMSCRIPTEN__
#include <curl/curl.h>

#include <string>

namespace engine {

// The libcurl functions the web loader calls, all set once open() succeeded.
struct CurlLibrary {
  decltype(&curl_easy_init) easyInit = nullptr;
  decltype(&curl_easy_setopt) easySetopt = nullptr;
  decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
  decltype(&curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&curl_easy_strerror) easyStrerror = nullptr;
  decltype(&curl_multi_init) multiInit = nullptr;
  decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
  decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
  decltype(&curl_multi_perform) multiPerform = nullptr;
  decltype(&curl_multi_info_read) multiInfoRead = nullptr;
  decltype(&curl_multi_poll) multiPoll = nullptr;
  decltype(&curl_multi_wakeup) multiWakeup = nullptr;
  decltype(&curl_multi_cleanup) multiCleanup = nullptr;

  // The process's table, opened and globally initialised on the first call from any thread
  // (later calls wait for it and get the same answer). Null with `problem` naming the library
  // or the function that is missing.
  static const CurlLibrary* open(std::string& problem);
};

}  // namespace engine
#endif
