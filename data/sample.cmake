# The kit's sample document and device message file, written from kana text
# by zodi-kana2cells.
if(NOT ZODI_FUZZ)
  add_custom_command(
    OUTPUT ${ZODI_KIT_DIR}/sample.zdi
    COMMAND zodi-kana2cells ${CMAKE_CURRENT_SOURCE_DIR}/sample.txt ${ZODI_KIT_DIR}/sample.zdi
    DEPENDS zodi-kana2cells ${CMAKE_CURRENT_SOURCE_DIR}/sample.txt
    COMMENT "Writing the sample document")
  add_custom_command(
    OUTPUT ${ZODI_KIT_DIR}/zodi.kgs
    COMMAND zodi-kana2cells --kgs ${CMAKE_CURRENT_SOURCE_DIR}/zodi.kgs.txt ${ZODI_KIT_DIR}/zodi.kgs
    DEPENDS zodi-kana2cells ${CMAKE_CURRENT_SOURCE_DIR}/zodi.kgs.txt
    COMMENT "Writing the device message file")
  add_custom_target(zodi_sample ALL DEPENDS ${ZODI_KIT_DIR}/sample.zdi ${ZODI_KIT_DIR}/zodi.kgs)
  if(TARGET zodi)
    add_dependencies(zodi zodi_sample)
  endif()
endif()
