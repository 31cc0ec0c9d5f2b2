# The editor's message catalogue: data/zodi.msg (UTF-8) is checked against
# data/zodi.msg.formats and written to the kit as Shift-JIS with CR LF.
if(NOT ZODI_FUZZ)
  set(msg_source ${CMAKE_CURRENT_SOURCE_DIR}/zodi.msg)
  set(msg_formats ${CMAKE_CURRENT_SOURCE_DIR}/zodi.msg.formats)
  add_custom_command(
    OUTPUT ${ZODI_KIT_DIR}/zodi.msg
    COMMAND zodi-msgtool ${msg_source} ${msg_formats} ${ZODI_KIT_DIR}/zodi.msg
    DEPENDS zodi-msgtool ${msg_source} ${msg_formats}
    COMMENT "Checking and converting the message catalogue")
  add_custom_target(zodi_messages ALL DEPENDS ${ZODI_KIT_DIR}/zodi.msg)
  if(TARGET zodi)
    add_dependencies(zodi zodi_messages)
  endif()
endif()

# The commented example configuration, as it is written: UTF-8 text that
# any Linux editor shows (the reader looks only at its option lines, which
# are ASCII in every encoding), with its option lines all switched off.
if(NOT ZODI_FUZZ)
  add_custom_command(
    OUTPUT ${ZODI_KIT_DIR}/zodi.cfg
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/zodi.cfg ${ZODI_KIT_DIR}/zodi.cfg
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/zodi.cfg
    COMMENT "Writing the example configuration")
  add_custom_target(zodi_config_example ALL DEPENDS ${ZODI_KIT_DIR}/zodi.cfg)
endif()
