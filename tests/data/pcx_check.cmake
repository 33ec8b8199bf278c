# The picture checker accepts every built-in picture and refuses a file that is none.
file(GLOB PICTURE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/data/*.pcx)
foreach(picture IN LISTS PICTURE_FILES)
  get_filename_component(name ${picture} NAME_WE)
  add_test(NAME pcx_check_${name} COMMAND pcx_check ${picture})
endforeach()
add_test(NAME pcx_check_refuses_a_font COMMAND pcx_check ${CMAKE_SOURCE_DIR}/src/data/font8x8.bin)
set_tests_properties(pcx_check_refuses_a_font PROPERTIES WILL_FAIL TRUE)
