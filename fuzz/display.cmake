# Fuzz target of the display area: the kanji dictionary reader.
zodi_fuzzer(kanji_dictionary_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/kanji_dictionary_fuzz.cpp LIBS zodi_editor)
# The line display on any tables and line, and the search on any working copy.
zodi_fuzzer(line_display_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/line_display_fuzz.cpp LIBS zodi_editor)
zodi_fuzzer(search_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/search_fuzz.cpp LIBS zodi_editor)
