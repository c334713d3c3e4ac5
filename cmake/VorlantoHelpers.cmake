# Adds each listed folder. A listed folder without a CMakeLists.txt fails the
# configure: skipping it would leave its library or tests out unnoticed.
function(vorlanto_add_subdirs)
  foreach(dir IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      message(FATAL_ERROR "vorlanto_add_subdirs: ${CMAKE_CURRENT_SOURCE_DIR}/${dir} has no CMakeLists.txt")
    endif()
    add_subdirectory(${dir})
  endforeach()
endfunction()

# vorlanto_test(NAME name LABELS l1 [l2 ...] SOURCES s1 ... [LIBS lib ...]
#               [NO_GTEST_MAIN] [SERIAL] [TIMEOUT seconds])
# One GoogleTest executable; every test case in it is a CTest test carrying
# the labels, so `ctest -L label` runs one area alone. TIMEOUT bounds each
# case (for tests that drive modal windows: a broken one ends, never hangs).
function(vorlanto_test)
  cmake_parse_arguments(T "NO_GTEST_MAIN;SERIAL" "NAME;TIMEOUT" "LABELS;SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_NO_GTEST_MAIN)
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest GTest::gmock ${T_LIBS})
  else()
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest GTest::gmock vorlanto_test_main ${T_LIBS})
  endif()
  set(props "")
  if(T_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  # Seconds each case of the program may take before ctest ends it.
  if(T_TIMEOUT)
    list(APPEND props TIMEOUT ${T_TIMEOUT})
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props} ENVIRONMENT "VORLANTO_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
  # Labels are set by a file of our own that runs after discovery: through
  # gtest_discover_tests a second label would be read as a property name.
  set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_labels.cmake)
  set(timeout "")
  if(T_TIMEOUT)
    set(timeout " TIMEOUT ${T_TIMEOUT}")
  endif()
  file(WRITE ${labels_file}
    "foreach(t IN LISTS ${T_NAME}_TESTS)\n"
    "  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${T_LABELS}\"${timeout})\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
endfunction()
