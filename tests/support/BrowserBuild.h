// What the browser build's test programs cannot do under node: start other programs, run a
// second thread, or mix sound through OpenAL's loopback device (the browser's OpenAL has none).
// A test that needs one of these skips there, saying which; everywhere else it runs as always.
#pragma once

#include <gtest/gtest.h>

#ifdef __EMSCRIPTEN__
#define SKIP_IN_BROWSER_BUILD(what) GTEST_SKIP() << "the browser build has no " << what
#else
#define SKIP_IN_BROWSER_BUILD(what) static_cast<void>(0)
#endif
