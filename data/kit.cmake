# `cmake --install` copies the kit folder as a whole: the programs with every
# data file they open, which sit together as on DOS (PREFIX/zodi/zodi, ...).
install(DIRECTORY ${ZODI_KIT_DIR}/ DESTINATION zodi USE_SOURCE_PERMISSIONS)
