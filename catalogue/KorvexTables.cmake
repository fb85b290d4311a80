# korvex_add_tables(<target> [TEXTS] HEADER <name.h> FILES <file.tsv>...)
# Generates the constant arrays of the given data files into a static library
# <target>; <name.h> declares them. With TEXTS the text tables are tables of
# a program's texts (ConstTable, CONST_TABLE), made without pointers, else
# arrays of pointers to C strings. The generated sources live in the build
# tree only, under gen/ beside the source folder's path, so they are
# included as "<folder>/<name.h>" like every header of the project.
function(korvex_add_tables target)
  cmake_parse_arguments(T "TEXTS" "HEADER" "FILES" ${ARGN})
  set(mode tables)
  if(T_TEXTS)
    set(mode texts)
  endif()
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(out_dir ${CMAKE_BINARY_DIR}/gen/${rel})
  set(out_cpp ${out_dir}/${target}.cpp)
  set(out_h ${out_dir}/${T_HEADER})
  add_custom_command(
    OUTPUT ${out_cpp} ${out_h}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND catgen ${mode} ${out_cpp} ${out_h} ${T_FILES}
    DEPENDS catgen ${T_FILES}
    COMMENT "Generating the tables of ${target}"
    VERBATIM)
  add_library(${target} STATIC ${out_cpp} ${out_h})
  target_include_directories(${target} PUBLIC ${CMAKE_BINARY_DIR}/gen)
endfunction()
