# One static library per folder, its sources found by glob so that adding a module needs no CMake edit.
function(tavix_library name dir)
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(NOT _src)
    # a folder whose modules are not written yet still yields a library, so dependants link
    set(_empty ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${_empty} "// no modules yet\n")
    set(_src ${_empty})
  endif()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE -Wall -Wextra)
endfunction()

# One test executable per folder of tests/, registered with CTest test by test.
include(GoogleTest)
function(tavix_test_folder name dir label)
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    TAVIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TAVIX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  target_link_libraries(${name} PRIVATE tavix_testmain ${ARGN})
  if(label STREQUAL "unit" AND TARGET tavix_unit_tests)
    add_dependencies(tavix_unit_tests ${name})
  endif()
  # A hung test fails on its own instead of holding the whole run until CI gives up. A DISABLED_
  # test is run by an add_test of its own, so it is not listed once more as one that did not run.
  # A test named "...Corpus..." after its suite reads the tag corpus and skips without it: its name
  # says what it needs, as ctest's list of skipped tests shows names only.
  gtest_discover_tests(${name} TEST_FILTER "-*.*Corpus*:*.DISABLED_*"
                       PROPERTIES LABELS ${label} TIMEOUT 180 DISCOVERY_TIMEOUT 60
                       WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
  gtest_discover_tests(${name} TEST_FILTER "*.*Corpus*-*.DISABLED_*"
                       TEST_SUFFIX " (needs the tag corpus: TAVIX_CORPUS or ../shared/corpus)"
                       PROPERTIES LABELS ${label} TIMEOUT 180 DISCOVERY_TIMEOUT 60
                       WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
endfunction()

# Every sub-folder of the current folder that has a CMakeLists.txt is one more target.
function(tavix_add_subfolders)
  file(GLOB _subdirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(d ${_subdirs})
    if(IS_DIRECTORY ${d} AND EXISTS ${d}/CMakeLists.txt)
      add_subdirectory(${d})
    endif()
  endforeach()
endfunction()
