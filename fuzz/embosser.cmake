# zodiemb's readers of outside bytes: ".zdi" and ".bse" documents (header,
# body lines, the whole run over them) and the message file's formats.
zodi_fuzzer(embosser_zdi_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/embosser_zdi_fuzz.cpp
  LIBS zodi_embosser_readers zodi_embpreview)
zodi_fuzzer(embosser_bse_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/embosser_bse_fuzz.cpp
  LIBS zodi_embosser_readers)
zodi_fuzzer(embosser_message_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/embosser_message_fuzz.cpp
  LIBS zodi_embosser_readers)
zodi_fuzzer(embosser_lines_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/embosser_lines_fuzz.cpp
  LIBS zodi_embosser_readers)
