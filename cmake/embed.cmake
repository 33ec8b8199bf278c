# embed_files(target file...): a static library holding each file as
#   extern const unsigned char <Name>[]; extern const unsigned long <Name>Size;
# where <Name> is the file name in CamelCase without extension plus "Data" (font8x16.bin -> Font8x16Data).
# The declarations go to generated/data/embedded.h.

function(embed_name file out)
  get_filename_component(base ${file} NAME_WE)
  string(REGEX REPLACE "[^A-Za-z0-9]+" ";" parts "${base}")
  set(name "")
  foreach(part IN LISTS parts)
    string(SUBSTRING ${part} 0 1 head)
    string(SUBSTRING ${part} 1 -1 tail)
    string(TOUPPER ${head} head)
    string(APPEND name "${head}${tail}")
  endforeach()
  set(${out} "${name}Data" PARENT_SCOPE)
endfunction()

function(embed_files target)
  set(gen_dir ${CMAKE_BINARY_DIR}/generated/data)
  file(MAKE_DIRECTORY ${gen_dir})
  set(sources "")
  set(header "// Generated at build time from src/data; do not edit.\n#pragma once\n\n")
  foreach(file IN LISTS ARGN)
    embed_name(${file} name)
    set(out ${gen_dir}/${name}.cpp)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${out} -DNAME=${name}
              -P ${CMAKE_SOURCE_DIR}/cmake/embed_one.cmake
      DEPENDS ${file} ${CMAKE_SOURCE_DIR}/cmake/embed_one.cmake
      VERBATIM)
    list(APPEND sources ${out})
    string(APPEND header "extern const unsigned char ${name}[];\nextern const unsigned long ${name}Size;\n")
  endforeach()
  file(WRITE ${gen_dir}/embedded.h.new "${header}")
  file(COPY_FILE ${gen_dir}/embedded.h.new ${gen_dir}/embedded.h ONLY_IF_DIFFERENT)
  add_library(${target} STATIC ${sources})
endfunction()
