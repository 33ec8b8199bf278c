# The whole show's frame log, as the headless program writes it, is valid JSON lines.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME whole_show_frame_log_is_valid
  COMMAND sh -c "'$<TARGET_FILE:unchained>' --headless --trace \"$0/whole_show.jsonl\" PLAY && '${Python3_EXECUTABLE}' '${CMAKE_SOURCE_DIR}/tools/check_trace.py' \"$0/whole_show.jsonl\"" ${CMAKE_CURRENT_BINARY_DIR})
# So is the log of a stretch of it, numbered as in the whole show, its end line saying where it began and ended.
add_test(NAME show_stretch_frame_log_is_valid
  COMMAND sh -c "'$<TARGET_FILE:unchained>' --headless --from cube --until water+1s --trace \"$0/stretch.jsonl\" PLAY && '${Python3_EXECUTABLE}' '${CMAKE_SOURCE_DIR}/tools/check_trace.py' \"$0/stretch.jsonl\"" ${CMAKE_CURRENT_BINARY_DIR})
