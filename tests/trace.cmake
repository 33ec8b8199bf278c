# The whole show's frame log, as the headless program writes it, is valid JSON lines.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME whole_show_frame_log_is_valid
  COMMAND sh -c "'$<TARGET_FILE:unchained>' --headless --trace \"$0/whole_show.jsonl\" PLAY && '${Python3_EXECUTABLE}' '${CMAKE_SOURCE_DIR}/tools/check_trace.py' \"$0/whole_show.jsonl\"" ${CMAKE_CURRENT_BINARY_DIR})
