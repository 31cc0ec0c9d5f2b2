# zodiemb's data files in the kit: the EmbossTable (zodiemb.dic), the
# message file (zodiemb.msg, Shift-JIS), made from the text sources here, and
# the example configuration (zodiemb.cfg).
if(TARGET zodiemb_data)
  set(emb_src ${CMAKE_CURRENT_SOURCE_DIR})
  add_custom_command(OUTPUT ${ZODI_KIT_DIR}/zodiemb.dic
    COMMAND zodiemb_data dic ${emb_src}/zodiemb.dic.txt ${ZODI_KIT_DIR}/zodiemb.dic
    DEPENDS zodiemb_data ${emb_src}/zodiemb.dic.txt
    COMMENT "EmbossTable zodiemb.dic")
  add_custom_command(OUTPUT ${ZODI_KIT_DIR}/zodiemb.msg
    COMMAND zodiemb_data msg ${emb_src}/zodiemb.msg.txt ${CMAKE_CURRENT_BINARY_DIR}/zodiemb.msg.utf8
    COMMAND iconv -f UTF-8 -t CP932 -o ${ZODI_KIT_DIR}/zodiemb.msg ${CMAKE_CURRENT_BINARY_DIR}/zodiemb.msg.utf8
    DEPENDS zodiemb_data ${emb_src}/zodiemb.msg.txt
    COMMENT "zodiemb.msg (Shift-JIS)")
  # The example configuration: only its option lines are read, so it stays
  # UTF-8, readable in any editor.
  add_custom_command(OUTPUT ${ZODI_KIT_DIR}/zodiemb.cfg
    COMMAND ${CMAKE_COMMAND} -E copy ${emb_src}/zodiemb.cfg ${ZODI_KIT_DIR}/zodiemb.cfg
    DEPENDS ${emb_src}/zodiemb.cfg
    COMMENT "zodiemb.cfg (example)")
  add_custom_target(zodiemb_kit_data ALL
    DEPENDS ${ZODI_KIT_DIR}/zodiemb.dic ${ZODI_KIT_DIR}/zodiemb.msg ${ZODI_KIT_DIR}/zodiemb.cfg)
  if(TARGET zodiemb)
    add_dependencies(zodiemb zodiemb_kit_data)
  endif()
endif()
