# Tests mirror src/: every folder under tests/ with *_test.cpp files is one test program.
#   tests/engine/<folder>/  links the engine library holding that folder
#   tests/<game folder>/     links the game library
# File suffix picks the CTest label: *_flow_test.cpp -> flow, *_render_test.cpp -> render, else unit.
include(GoogleTest)
find_package(GTest REQUIRED)

add_library(kz_test_support STATIC ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)
target_include_directories(kz_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(kz_test_support PUBLIC GTest::gtest GTest::gmock kz_engine_core)
# Loopback HTTP(S) servers in tests. Debian ships cpp-httplib compiled; its pkg-config flags carry the
# feature defines the library was built with, which the header's class layouts depend on.
pkg_check_modules(CPP_HTTPLIB IMPORTED_TARGET cpp-httplib)
if(CPP_HTTPLIB_FOUND)
  target_link_libraries(kz_test_support PUBLIC PkgConfig::CPP_HTTPLIB)
endif()
# Compressed answers for the download tests.
find_package(ZLIB REQUIRED)
target_link_libraries(kz_test_support PUBLIC ZLIB::ZLIB)
target_compile_definitions(kz_test_support PUBLIC
  KERFUZZ_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
  KERFUZZ_ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets"
  KERFUZZ_GENERATED_DIR="${CMAKE_BINARY_DIR}/generated"
  KERFUZZ_BINARY="$<TARGET_FILE:kerfuzz>")

file(GLOB_RECURSE all_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
set(test_dirs)
foreach(f ${all_tests})
  get_filename_component(d ${f} DIRECTORY)
  list(APPEND test_dirs ${d})
endforeach()
list(REMOVE_DUPLICATES test_dirs)

foreach(d ${test_dirs})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${d})
  string(REPLACE "/" "_" tname ${rel})
  if(rel MATCHES "^engine/([a-z]+)")
    get_property(lib GLOBAL PROPERTY KERFUZZ_ENGINE_DIR_${CMAKE_MATCH_1})
  else()
    set(lib kz_app)
  endif()
  foreach(kind unit flow render)
    if(kind STREQUAL "unit")
      file(GLOB files ${d}/*_test.cpp)
      list(FILTER files EXCLUDE REGEX "_(flow|render)_test\\.cpp$")
    else()
      file(GLOB files ${d}/*_${kind}_test.cpp)
    endif()
    if(NOT files)
      continue()
    endif()
    set(exe test_${tname}_${kind})
    add_executable(${exe} ${files})
    target_link_libraries(${exe} PRIVATE kz_test_support)
    if(lib STREQUAL "kz_app")
      kerfuzz_link_whole(${exe} ${KERFUZZ_ALL_ARCHIVES})
    else()
      kerfuzz_link_whole(${exe} ${lib})
    endif()
    target_compile_options(${exe} PRIVATE ${KERFUZZ_WARNINGS})
    if(lib STREQUAL "kz_app")
      add_dependencies(${exe} kerfuzz)  # game tests may run the binary
    endif()
    if(TARGET kz_generated_assets)
      add_dependencies(${exe} kz_generated_assets)
    endif()
    gtest_discover_tests(${exe} PROPERTIES LABELS ${kind} DISCOVERY_TIMEOUT 60)
  endforeach()
endforeach()
