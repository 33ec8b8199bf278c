# Random key schedules over the whole show: a fixed set of seeds, and the checks of the soak
# tool itself on frame logs made to break each promise.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME soak_fixed_seeds
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/soak --binary $<TARGET_FILE:unchained> 20)
set_tests_properties(soak_fixed_seeds PROPERTIES TIMEOUT 3600)
add_test(NAME soak_checks_catch_broken_runs
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/test_soak.py)
