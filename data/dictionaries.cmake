# The cell and key dictionaries: the UTF-8 sources in data/ are converted to
# Shift-JIS into the kit (where a user can edit them and run zodimkd again),
# then the kit's own zodimkd builds zodi.dic and zodikey.dic next to them.
find_program(ICONV_PROGRAM iconv REQUIRED)

set(dictionary_sources zodi.da1 zodi.da2 zodi.ke1)
set(kit_dictionary_sources)
foreach(src ${dictionary_sources})
  add_custom_command(
    OUTPUT ${ZODI_KIT_DIR}/${src}
    COMMAND ${ICONV_PROGRAM} -f UTF-8 -t CP932 -o ${ZODI_KIT_DIR}/${src} ${CMAKE_CURRENT_SOURCE_DIR}/${src}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${src}
    COMMENT "Converting ${src} to Shift-JIS"
    VERBATIM)
  list(APPEND kit_dictionary_sources ${ZODI_KIT_DIR}/${src})
endforeach()

add_custom_command(
  OUTPUT ${ZODI_KIT_DIR}/zodi.dic ${ZODI_KIT_DIR}/zodikey.dic
  COMMAND ${CMAKE_COMMAND} -E env ZODI_CODESET=utf8 $<TARGET_FILE:zodimkd>
  WORKING_DIRECTORY ${ZODI_KIT_DIR}
  DEPENDS zodimkd ${kit_dictionary_sources}
  COMMENT "Building zodi.dic and zodikey.dic with zodimkd"
  VERBATIM)

add_custom_target(kit_dictionaries ALL DEPENDS ${ZODI_KIT_DIR}/zodi.dic ${ZODI_KIT_DIR}/zodikey.dic)
