# The browser build's programs: the headless runner for node (same command line as the desktop
# one) and the game for the browser, written with the page's files into build-web/site/.
add_executable(getaway-headless src/app/main.cpp)
target_link_libraries(getaway-headless PRIVATE getaway_app)
target_link_options(getaway-headless PRIVATE ${GETAWAY_NODE_LINK_OPTIONS})

set(GETAWAY_SITE_DIR "${CMAKE_BINARY_DIR}/site")
set(GETAWAY_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
file(GLOB_RECURSE GETAWAY_ASSET_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
add_executable(getaway src/app/main.cpp)
target_link_libraries(getaway PRIVATE getaway_app)
set_target_properties(getaway PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${GETAWAY_SITE_DIR}")
# The page starts the program itself (after the stored files are loaded), with the command
# line it builds; the content and the font are packed into getaway.data.
target_link_options(getaway PRIVATE -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -lidbfs.js -sFORCE_FILESYSTEM=1 -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','callMain','addRunDependency','removeRunDependency','ENV']"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${GETAWAY_FONT}@/assets/fonts/DejaVuSans-Bold.ttf")
set_property(TARGET getaway APPEND PROPERTY LINK_DEPENDS ${GETAWAY_ASSET_FILES})

# The page, manifest, service worker and icons, copied beside the program.
file(GLOB GETAWAY_PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/site/*)
add_custom_target(getaway-site ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory "${GETAWAY_SITE_DIR}"
  COMMAND ${CMAKE_COMMAND} -E copy ${GETAWAY_PAGE_FILES} "${GETAWAY_SITE_DIR}"
  COMMAND ${CMAKE_COMMAND} -DSITE=${GETAWAY_SITE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/StampSite.cmake
  DEPENDS getaway ${GETAWAY_PAGE_FILES}
  COMMENT "Writing the page into ${GETAWAY_SITE_DIR}")

# --- tests of the browser build beyond the test programs ------------------------------------
set(GETAWAY_NATIVE_RUNNER "${CMAKE_SOURCE_DIR}/build/getaway" CACHE FILEPATH
  "the desktop build's game, whose headless runs the node runner must repeat")
add_test(NAME web_headless_same_run_as_desktop
  COMMAND ${CMAKE_SOURCE_DIR}/web/tests/same-run.sh ${GETAWAY_NATIVE_RUNNER}
    ${CMAKE_BINARY_DIR}/getaway-headless.js
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
add_test(NAME web_phone_run_in_chromium
  COMMAND ${GETAWAY_NODE} ${CMAKE_SOURCE_DIR}/web/tests/phone-run.mjs ${GETAWAY_SITE_DIR}
    ${CMAKE_BINARY_DIR}/shots
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/web)
# Chromium with software GL wants the machine to itself for its frame figures.
set_tests_properties(web_phone_run_in_chromium PROPERTIES RUN_SERIAL TRUE TIMEOUT 600)
