find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME fonts_match_their_sources
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/make_fonts.py --check)
