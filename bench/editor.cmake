# zodi-editorbench: the in-process figures of bench/editor.bench.sh (a
# search that finds nothing); zodi-editoridle: the editor's CPU while it
# waits, in a pseudo-terminal.
if(NOT ZODI_FUZZ)
  zodi_tool(zodi-editorbench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/editor_commands.cpp LIBS zodi_editor)
  zodi_tool(zodi-editoridle SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/editor_idle.cpp LIBS zodi_test_support)
endif()
