# Each program holds its own edition's catalogue and texts and none of the
# other edition's: run as cmake -DNM=<nm> -DFULL=<Lumsar_610> -DCOMPACT=<Lumsar_600> -P.
function(symbols program out)
  execute_process(COMMAND ${NM} ${program} OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} could not read ${program}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# <program> must name a symbol matching each of <has> and none matching <lacks>.
function(check program)
  cmake_parse_arguments(C "" "" "HAS;LACKS" ${ARGN})
  symbols(${program} text)
  foreach(pattern IN LISTS C_HAS)
    if(NOT text MATCHES "${pattern}")
      message(SEND_ERROR "${program} lacks its own ${pattern}")
    endif()
  endforeach()
  foreach(pattern IN LISTS C_LACKS)
    if(text MATCHES "${pattern}")
      message(SEND_ERROR "${program} holds the other edition's ${pattern}")
    endif()
  endforeach()
endfunction()

check(${FULL} HAS " g_strCatV209N_P01\n" " g_UiTexts\n" LACKS " g_strCompact" " g_CompactUiTexts\n")
check(${COMPACT} HAS " g_strCompactCatV204N_P01\n" " g_CompactUiTexts\n" LACKS " g_strCat" " g_strModel" " g_UiTexts\n")
