# zoditext's bench tool (bench/translate.bench.sh runs it).
if(TARGET zodi_translate AND NOT ZODI_FUZZ)
  zodi_tool(zoditext-bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/translate_bench.cpp LIBS zodi_translate)
endif()
