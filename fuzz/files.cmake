# The file menu's and the page-range commands' byte loops on any body.
zodi_fuzzer(files_pages_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/files_pages_fuzz.cpp LIBS zodi_editor)
