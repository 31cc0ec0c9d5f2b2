# zodiconv's readers of outside bytes, one target each.
foreach(reader brf text bse pef zdi)
  zodi_fuzzer(exchange_${reader}_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/exchange_${reader}_fuzz.cpp LIBS zodi_exchange)
endforeach()
# zodiemb embossing a BRF: the survey, the page count and the pages sent.
zodi_fuzzer(embosser_brf_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/embosser_brf_fuzz.cpp
  LIBS zodi_embosser_readers zodi_exchange)
