# The whole show under Valgrind's memcheck: no memory errors and no leaks. It takes minutes,
# so it is there only in a build configured with -DUNCHAINED_VALGRIND=ON (ctest -L valgrind).
option(UNCHAINED_VALGRIND "Add the whole show under Valgrind as a test, label valgrind" OFF)
if(UNCHAINED_VALGRIND)
  find_program(VALGRIND valgrind REQUIRED)
  add_test(NAME whole_show_under_valgrind
    COMMAND ${VALGRIND} --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect
            --errors-for-leak-kinds=definite,indirect
            $<TARGET_FILE:unchained> --headless --trace ${CMAKE_CURRENT_BINARY_DIR}/valgrind_show.jsonl PLAY)
  set_tests_properties(whole_show_under_valgrind PROPERTIES LABELS valgrind TIMEOUT 7200)
endif()
