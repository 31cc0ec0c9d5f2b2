# zoditext's data files in the kit: its word list (zoditext.exc), its reading fixes (zoditext.rdg) and the
# commented example of a user dictionary (zoditext.usr), UTF-8 text as they
# stand. A user's own zoditext.usr in the kit is never overwritten.
foreach(f zoditext.exc zoditext.rdg)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/${f} ${ZODI_KIT_DIR}/${f} COPYONLY)
endforeach()
if(NOT EXISTS ${ZODI_KIT_DIR}/zoditext.usr)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/zoditext.usr ${ZODI_KIT_DIR}/zoditext.usr COPYONLY)
endif()
