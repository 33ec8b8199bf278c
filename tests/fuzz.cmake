# Fuzz targets: with UNCHAINED_FUZZ (clang) each is a libFuzzer program run for a short fixed-seed
# stretch from its corpus; in every other build each replays its corpus once.
file(GLOB_RECURSE FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_fuzz.cpp)
list(FILTER FUZZ_SOURCES EXCLUDE REGEX "/node_modules/")
foreach(source IN LISTS FUZZ_SOURCES)
  get_filename_component(name ${source} NAME_WE)
  set(corpus ${CMAKE_CURRENT_LIST_DIR}/fuzz_corpus/${name})
  string(REGEX REPLACE "_fuzz$" "" corpus ${corpus})
  if(UNCHAINED_FUZZ)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE unchained_host)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    # Findings go to a scratch folder, the corpus stays as it is in the repository.
    add_test(NAME ${name}
      COMMAND sh -c "mkdir -p \"$0\" \"$1\" && cd \"$0\" && '$<TARGET_FILE:${name}>' -seed=1 -runs=200000 -max_total_time=20 -timeout=10 -rss_limit_mb=2048 \"$1\" '${corpus}'"
              ${CMAKE_CURRENT_BINARY_DIR}/${name}_findings ${CMAKE_CURRENT_BINARY_DIR}/${name}_work)
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS fuzz)
  else()
    add_executable(${name} ${source} ${CMAKE_CURRENT_LIST_DIR}/support/fuzz_replay_main.cpp)
    target_link_libraries(${name} PRIVATE unchained_host)
    add_test(NAME ${name}_corpus COMMAND ${name} ${corpus})
  endif()
endforeach()
