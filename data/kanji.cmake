# The kit's kanji dictionary zodikan.dic, generated from the kantenji table of
# Debian's liblouis-data by tools/kanjigen. Without the table the kit gets an
# empty dictionary (kanji then show as the kana of their cells).
set(ZODI_KANTENJI_TABLE /usr/share/liblouis/tables/ja-kantenji.utb
    CACHE FILEPATH "liblouis's kantenji table, the source of zodikan.dic")
set(kanji_dic ${ZODI_KIT_DIR}/zodikan.dic)
if(TARGET zodi-kanjigen AND EXISTS ${ZODI_KANTENJI_TABLE})
  add_custom_command(OUTPUT ${kanji_dic}
    COMMAND zodi-kanjigen ${ZODI_KANTENJI_TABLE} ${kanji_dic}
    DEPENDS zodi-kanjigen ${ZODI_KANTENJI_TABLE}
    COMMENT "Generating zodikan.dic from the kantenji table")
  add_custom_target(zodi_kanji_dictionary ALL DEPENDS ${kanji_dic})
else()
  if(NOT ZODI_FUZZ)
    message(WARNING "kantenji table ${ZODI_KANTENJI_TABLE} not found (package liblouis-data): "
                    "the kit gets an empty kanji dictionary")
  endif()
  file(WRITE ${kanji_dic} "")
endif()
