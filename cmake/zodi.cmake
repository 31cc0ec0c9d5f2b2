# Helpers every folder uses, so that warnings, output places and test
# registration are the same across the suite.

# Our own code builds with warnings as errors.
function(zodi_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wformat=2 -Werror)
  # gcc 12 at -O3 reports overlapping memcpy inside std::string's own
  # char_traits (a known false positive); keep it a warning there.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-error=restrict)
  endif()
endfunction()

# zodi_library(name SOURCES ... [LIBS ...]): a static library of the suite.
function(zodi_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  zodi_warnings(${name})
endfunction()

# zodi_executable(name OUTPUT_DIR SOURCES ... [LIBS ...]): a program of ours
# written into OUTPUT_DIR; the two below say which folder.
function(zodi_executable name output_dir)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${output_dir})
  zodi_warnings(${name})
endfunction()

# zodi_program(name SOURCES ... [LIBS ...]): a program of the kit.
function(zodi_program name)
  zodi_executable(${name} ${ZODI_KIT_DIR} ${ARGN})
endfunction()

# zodi_tool(name SOURCES ... [LIBS ...]): a program of tools/, in build/tools.
function(zodi_tool name)
  zodi_executable(${name} ${CMAKE_BINARY_DIR}/tools ${ARGN})
endfunction()

# zodi_test(name SOURCES ... [LIBS ...] [LABELS ...] [DEPENDS ...]): a
# GoogleTest binary run by ctest. Tests know where the kit and the fixtures
# are through ZODI_KIT_DIR, ZODI_TOOLS_DIR and ZODI_FIXTURES. LABELS "quick"
# marks the subset for a fast run, "tsan" the tests also run under
# ThreadSanitizer. DEPENDS names programs the test runs.
function(zodi_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;LABELS;DEPENDS" ${ARGN})
  if(ZODI_FUZZ)
    return()
  endif()
  zodi_executable(${name} ${CMAKE_BINARY_DIR}/tests SOURCES ${A_SOURCES}
    LIBS ${A_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    ZODI_KIT_DIR="${ZODI_KIT_DIR}"
    ZODI_TOOLS_DIR="${CMAKE_BINARY_DIR}/tools"
    ZODI_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
    ZODI_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
  if(A_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}")
  endif()
endfunction()

# zodi_fuzzer(name SOURCES ... [LIBS ...]): a libFuzzer target, built only in
# the fuzz configuration. Its corpus is fuzz/corpus/<name>.
function(zodi_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ZODI_FUZZ)
    return()
  endif()
  zodi_executable(${name} ${CMAKE_BINARY_DIR}/fuzz SOURCES ${A_SOURCES} LIBS ${A_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(zodi_fuzzers ${name})
endfunction()

add_custom_target(zodi_fuzzers)

# zodi_kit_tests(PREFIX [LIBS ...] [DEPENDS ...]): every *_test.cpp of the
# calling folder becomes the test PREFIX_NAME, built after the kit's programs
# it runs (those that exist in this build) and linked with the test support.
function(zodi_kit_tests prefix)
  cmake_parse_arguments(A "" "" "LIBS;DEPENDS" ${ARGN})
  set(programs ${A_DEPENDS})
  foreach(p zodi zodiemb zodimkd zodiimp zodiexp)
    if(TARGET ${p})
      list(APPEND programs ${p})
    endif()
  endforeach()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    zodi_test(${prefix}_${name} SOURCES ${src} LIBS zodi_test_support ${A_LIBS} DEPENDS ${programs})
  endforeach()
endfunction()
