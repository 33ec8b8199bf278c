# The web build in headless Chromium, checked against the headless program of the same
# sources. One build in the source tree's build-web/ serves every build folder's run (the
# browser build is never a sanitizer build); skipped where emscripten or chromium is missing.
set(WEB_BUILD_DIR ${CMAKE_SOURCE_DIR}/build-web)
add_test(NAME web_build
  COMMAND sh -c "command -v em-config >/dev/null || { echo 'SKIPPED: emscripten is not installed (tools/install-deps installs it)'; exit 77; }; exec \"$0\" \"$1\""
          ${CMAKE_SOURCE_DIR}/tools/build-web ${WEB_BUILD_DIR})
set_tests_properties(web_build PROPERTIES FIXTURES_SETUP web_page SKIP_RETURN_CODE 77 TIMEOUT 900 ENVIRONMENT "BUILD_WEB_JOBS=2")
foreach(check plays log)
  add_test(NAME web_page_${check}
    COMMAND node ${CMAKE_SOURCE_DIR}/tests/web/page_test.mjs ${check} ${WEB_BUILD_DIR}/page $<TARGET_FILE:unchained>
            ${CMAKE_CURRENT_BINARY_DIR}/web_${check})
  set_tests_properties(web_page_${check} PROPERTIES FIXTURES_REQUIRED web_page SKIP_RETURN_CODE 77 TIMEOUT 300)
endforeach()
