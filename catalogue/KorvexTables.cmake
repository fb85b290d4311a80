# korvex_add_tables(<target> HEADER <name.h> FILES <file.tsv>...)
# Generates the constant arrays of the given data files into a static library
# <target>; <name.h> declares them. The generated sources live in the build
# tree only.
function(korvex_add_tables target)
  cmake_parse_arguments(T "" "HEADER" "FILES" ${ARGN})
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_gen)
  set(out_cpp ${out_dir}/${target}.cpp)
  set(out_h ${out_dir}/${T_HEADER})
  add_custom_command(
    OUTPUT ${out_cpp} ${out_h}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND catgen tables ${out_cpp} ${out_h} ${T_FILES}
    DEPENDS catgen ${T_FILES}
    COMMENT "Generating the tables of ${target}"
    VERBATIM)
  add_library(${target} STATIC ${out_cpp} ${out_h})
  target_include_directories(${target} PUBLIC ${out_dir})
endfunction()
