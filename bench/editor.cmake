# zodi-editorbench: the in-process figures of bench/editor.bench.sh (the
# in-memory copy of a document and a search that finds nothing).
if(NOT ZODI_FUZZ)
  zodi_tool(zodi-editorbench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/editor_commands.cpp LIBS zodi_editor)
endif()
