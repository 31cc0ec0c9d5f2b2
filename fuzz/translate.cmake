# zoditext's readers of outside bytes that need no analyser.
if(TARGET zodi_translate)
  zodi_fuzzer(translate_input_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/translate_input_fuzz.cpp LIBS zodi_translate)
endif()
