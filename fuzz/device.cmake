# The device key packet stream as device_read_key takes it.
zodi_fuzzer(device_keys_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/device_keys_fuzz.cpp LIBS zodi_editor)
