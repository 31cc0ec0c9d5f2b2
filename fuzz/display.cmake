# Fuzz target of the display area: the kanji dictionary reader.
zodi_fuzzer(kanji_dictionary_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/kanji_dictionary_fuzz.cpp LIBS zodi_editor)
