# kelbox_area(<name> DIRS <dir>... DEPS <target>...)
# Builds the .cpp files found directly in each directory into the static
# library kelbox_<name>. New files are picked up when the build runs again.
function(kelbox_area name)
  cmake_parse_arguments(A "" "" "DIRS;DEPS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS A_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  # an area that has no code yet still gives a library
  set(stub ${CMAKE_BINARY_DIR}/area_${name}.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "namespace kelbox { int area_${name}_present = 1; }\n")
  endif()
  add_library(kelbox_${name} STATIC ${sources} ${stub})
  target_include_directories(kelbox_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(kelbox_${name} PUBLIC ${A_DEPS})
  # The shared library is made of these objects: only what KELBOX_API marks
  # leaves it.
  set_target_properties(kelbox_${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  kelbox_unity(kelbox_${name})
  if(name STREQUAL "rtl")
    kelbox_pch(kelbox_${name} CORE)
  elseif(name STREQUAL "graphics")
    kelbox_pch(kelbox_${name} GUI)
  else()
    kelbox_pch(kelbox_${name} WIDGETS HOST KELBOX_PCH_AREA_HOST)
  endif()
endfunction()

# kelbox_test(<name> LIBS <target>...)
# One GoogleTest program per folder of tests/, with a headless Qt
# application (QApplication when WIDGETS is given).
function(kelbox_test name)
  cmake_parse_arguments(A "WIDGETS" "" "LIBS" ${ARGN})
  file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h)
  if(NOT found)
    return()
  endif()
  add_executable(test_${name} ${found} ${CMAKE_CURRENT_SOURCE_DIR}/common/test_main.cpp)
  target_link_libraries(test_${name} PRIVATE ${A_LIBS} Qt6::Gui GTest::gtest GTest::gmock)
  if(A_WIDGETS)
    target_compile_definitions(test_${name} PRIVATE KELBOX_TEST_WIDGETS)
    target_link_libraries(test_${name} PRIVATE Qt6::Widgets)
  endif()
  target_compile_definitions(test_${name} PRIVATE KELBOX_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  # The code under test is the library's, built as configured; the test
  # files only call it, and optimising their many expanded assertions
  # costs a third of their compile time for no gain.
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(test_${name} PRIVATE -O0)
  endif()
  # Test files are compiled in batches too. Their helpers share names, so
  # each file keeps its own inside "namespace { namespace KELBOX_UNITY_ID {",
  # which a batch names after the file and a file compiled alone calls
  # "unit".
  target_compile_definitions(test_${name} PRIVATE KELBOX_UNITY_ID=unit)
  if(KELBOX_UNITY_BUILD)
    set_target_properties(test_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KELBOX_UNITY_BATCH_SIZE}
                                                  UNITY_BUILD_UNIQUE_ID KELBOX_UNITY_ID)
  endif()
  if(A_WIDGETS)
    kelbox_pch(test_${name} WIDGETS HOST KELBOX_PCH_TEST_HOST EXTRA <gtest/gtest.h>)
  else()
    kelbox_pch(test_${name} GUI EXTRA <gtest/gtest.h>)
  endif()
  if(KELBOX_TEST_PER_PROGRAM)
    # One process for all the program's tests: a sanitized program costs
    # about half a second of CPU to start and stop, which over two thousand
    # tests is a third of the sanitizer run.
    add_test(NAME test_${name} COMMAND test_${name})
    set_tests_properties(test_${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  else()
    gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()
