# Who may include whom in src/, and a tree made to break a rule, which the check must refuse.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME layers_hold COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/check_layers.py ${CMAKE_SOURCE_DIR}/src)
add_test(NAME layers_check_refuses_a_scene_including_the_shell
  COMMAND sh -c "rm -rf \"$0\" && mkdir -p \"$0/scenes/cube\" && echo '#include \"shell/show.h\"' > \"$0/scenes/cube/cube.cpp\" && ! '${Python3_EXECUTABLE}' '${CMAKE_SOURCE_DIR}/tools/check_layers.py' \"$0\""
          ${CMAKE_CURRENT_BINARY_DIR}/layers_broken)
