# The built-in data in src/data must be exactly what tools/make_data.py makes, and the pictures
# must open as ordinary PCX files.
add_test(NAME data_matches_its_generator
  COMMAND ${DATA_PYTHON} ${CMAKE_SOURCE_DIR}/tools/make_data.py --check)

set(DATA_PICTURES title_picture wobble_picture ball_picture credits_picture)
foreach(picture IN LISTS DATA_PICTURES)
  add_test(NAME data_${picture}_is_a_320x200_pcx
    COMMAND identify -format "%m %w %h" ${CMAKE_SOURCE_DIR}/src/data/${picture}.pcx)
  set_tests_properties(data_${picture}_is_a_320x200_pcx PROPERTIES PASS_REGULAR_EXPRESSION "^PCX 320 200[\r\n]*$")
  list(APPEND DATA_PICTURE_FILES ${CMAKE_SOURCE_DIR}/src/data/${picture}.pcx)
endforeach()
add_test(NAME data_pictures_decode_alike_in_imagemagick
  COMMAND ${DATA_PYTHON} ${CMAKE_SOURCE_DIR}/tools/check_pcx.py ${DATA_PICTURE_FILES})
add_test(NAME data_rules_reject_broken_files
  COMMAND ${DATA_PYTHON} ${CMAKE_SOURCE_DIR}/tools/test_data_rules.py)
