# The kit's readers of outside bytes: both converters, the builder's three
# source passes, and the document checks.
zodi_fuzzer(kit_import_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/kit_import_fuzz.cpp LIBS zodi_convert)
zodi_fuzzer(kit_export_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/kit_export_fuzz.cpp LIBS zodi_convert)
zodi_fuzzer(kit_da1_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/kit_da1_fuzz.cpp LIBS zodi_dictbuild)
zodi_fuzzer(kit_da2_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/kit_da2_fuzz.cpp LIBS zodi_dictbuild)
zodi_fuzzer(kit_ke1_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/kit_ke1_fuzz.cpp LIBS zodi_dictbuild)
zodi_fuzzer(kit_document_checks_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/kit_document_checks_fuzz.cpp LIBS zodi_common)
