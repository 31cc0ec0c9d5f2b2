# zodiconv's readers of outside bytes, one target each.
foreach(reader brf text bse pef zdi)
  zodi_fuzzer(exchange_${reader}_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/exchange_${reader}_fuzz.cpp LIBS zodi_exchange)
endforeach()
