# The browser build (emcmake cmake): the libraries come from build-web/deps/prefix, compiled by
# scripts/build-web-deps from Debian's source packages, and take the same target names as the
# desktop build's packages so that the rest of the build stays one description. Header-only
# libraries are copies of the host's Debian headers in the same prefix.
set(GETAWAY_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build-web/deps/prefix" CACHE PATH
  "where scripts/build-web-deps installed the browser build's libraries")
set(P "${GETAWAY_WEB_PREFIX}")
if(NOT EXISTS "${P}/lib/libSDL2.a")
  message(FATAL_ERROR "no browser libraries in ${P}: run scripts/build-web-deps first")
endif()

# Exceptions are off by default in emscripten; the content loader relies on them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1 -sFETCH=1)

function(getaway_imported name lib)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION "${P}/lib/${lib}"
    INTERFACE_INCLUDE_DIRECTORIES "${P}/include")
endfunction()
function(getaway_interface name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${P}/include")
endfunction()

getaway_interface(Threads::Threads)
getaway_interface(nlohmann_json::nlohmann_json)
getaway_imported(SQLite::SQLite3 libsqlite3.a)
getaway_imported(SDL2::SDL2 libSDL2.a)
getaway_imported(TinyGLTF::TinyGLTF libtinygltf.a)
getaway_imported(PkgConfig::IMGUI libimgui.a)
set_property(TARGET PkgConfig::IMGUI APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${P}/include/imgui")
getaway_interface(PkgConfig::EPOXY)       # WebGL2 comes with emscripten
getaway_interface(CURL::libcurl)          # the browser's fetch does the transfers
getaway_interface(PkgConfig::HTTPLIB)
set(BULLET_INCLUDE_DIRS "${P}/include/bullet")
set(BULLET_LIBRARIES "${P}/lib/libBulletCollision.a" "${P}/lib/libLinearMath.a")
set(OPENAL_INCLUDE_DIR "")
set(OPENAL_LIBRARY "-lopenal")
set(GTest_DIR "${P}/lib/cmake/GTest")
find_package(GTest REQUIRED CONFIG)
set(GETAWAY_BENCH OFF CACHE BOOL "" FORCE)

# Tests run under node as ctest's emulator. The toolchain's default adds a threads flag that
# node 20 refuses.
find_program(GETAWAY_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${GETAWAY_NODE}")

# Programs that run under node read and write the real file system (the repository's assets,
# scripts, traces) and compile their wasm at start, which node needs without a web server.
# They draw nothing, but the renderer is linked in and uses WebGL 2 calls (the scaled scene's
# blit), which the link resolves only when WebGL 2 is allowed.
set(GETAWAY_NODE_LINK_OPTIONS -sNODERAWFS=1 -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0
  -sMAX_WEBGL_VERSION=2
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/node/environment.js"
  -sEXIT_RUNTIME=1)
# Test programs skip the slow whole-program optimisation of the link; the code is optimised.
set(GETAWAY_NODE_TEST_LINK_OPTIONS ${GETAWAY_NODE_LINK_OPTIONS} -O1)
