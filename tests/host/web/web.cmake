# The web build in headless Chromium, checked against the headless program of the same
# sources. One build in the source tree's build-web/ serves every build folder's run (the
# browser build is never a sanitizer build); skipped where emscripten or chromium is missing.
set(WEB_BUILD_DIR ${CMAKE_SOURCE_DIR}/build-web)
add_test(NAME web_build
  COMMAND sh -c "command -v em-config >/dev/null || { echo 'SKIPPED: emscripten is not installed (tools/install-deps installs it)'; exit 77; }; exec \"$0\" \"$1\""
          ${CMAKE_SOURCE_DIR}/tools/build-web ${WEB_BUILD_DIR})
set_tests_properties(web_build PROPERTIES FIXTURES_SETUP web_page SKIP_RETURN_CODE 77 TIMEOUT 900 ENVIRONMENT "BUILD_WEB_JOBS=2")
add_test(NAME web_page
  COMMAND node ${CMAKE_CURRENT_LIST_DIR}/page_test.mjs ${WEB_BUILD_DIR}/page $<TARGET_FILE:unchained>
          ${CMAKE_CURRENT_BINARY_DIR}/web_page)
set_tests_properties(web_page PROPERTIES FIXTURES_REQUIRED web_page SKIP_RETURN_CODE 77 TIMEOUT 600)
