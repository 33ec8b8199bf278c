# The Debian package that CPack makes of the install rules holds the program, its modules, the
# manual page, the desktop entry and the icon, and plays the show unpacked anywhere.
set(PACKAGE_TEST_MODULES unchained_video unchained_webp)
if(TARGET unchained_window)
  list(PREPEND PACKAGE_TEST_MODULES unchained_window)
endif()
add_test(NAME package_installs_and_plays
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/package_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/package
          ${PROJECT_VERSION} ${PACKAGE_TEST_MODULES})
# SDL and the X libraries keep allocations for the life of the process (see window_tests).
set_tests_properties(package_installs_and_plays PROPERTIES TIMEOUT 900 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
