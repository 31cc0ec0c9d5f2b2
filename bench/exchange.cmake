# The paired timer of bench/exchange.bench.sh.
if(NOT ZODI_FUZZ)
  zodi_tool(paired-timer SOURCES ${CMAKE_CURRENT_LIST_DIR}/paired_timer.cpp)
endif()
