# The device key packet stream as device_read_key takes it.
zodi_fuzzer(device_keys_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/device_keys_fuzz.cpp LIBS zodi_editor)
# The simulator's readers: the editor's packet stream and terminal keys.
zodi_fuzzer(devsim_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/devsim_fuzz.cpp LIBS zodi_devsim)
