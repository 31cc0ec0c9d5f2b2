# The editor shell's readers of outside bytes: terminal key sequences, the
# message catalogue and device message file, configuration lines, the log.
zodi_fuzzer(shell_key_decoder_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell_key_decoder_fuzz.cpp LIBS zodi_platform)
zodi_fuzzer(shell_catalogue_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell_catalogue_fuzz.cpp LIBS zodi_editor)
zodi_fuzzer(shell_config_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell_config_fuzz.cpp LIBS zodi_editor)
zodi_fuzzer(shell_log_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell_log_fuzz.cpp LIBS zodi_editor)
