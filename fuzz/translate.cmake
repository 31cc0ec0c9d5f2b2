# zoditext's readers of outside bytes that need no analyser, and the
# translation of a line through MeCab.
if(TARGET zodi_translate)
  zodi_fuzzer(translate_input_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/translate_input_fuzz.cpp LIBS zodi_translate)
  zodi_fuzzer(translate_line_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/translate_line_fuzz.cpp LIBS zodi_translate)
  if(TARGET translate_line_fuzz)
    target_compile_definitions(translate_line_fuzz PRIVATE ZODI_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  endif()
endif()
