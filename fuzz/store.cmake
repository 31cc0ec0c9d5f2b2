# Fuzz target of the document floor: whole sessions through both edit
# screens against the plain model of their edits.
zodi_fuzzer(editor_screens_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/editor_screens_fuzz.cpp LIBS zodi_editor)
