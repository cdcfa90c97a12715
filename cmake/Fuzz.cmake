# Fuzz targets (tests/fuzz/<Name>_fuzz.cpp).
# KERFUZZ_FUZZ=ON (the fuzz preset, clang): each target is a libFuzzer program fuzz_<Name>.
# Otherwise they are compiled into the unit test program of tests/fuzz, which replays their seed
# corpus and past crashes (FuzzReplay_test.cpp).
file(GLOB KERFUZZ_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)

# Scene and prefab data are fuzzed with the engine's own components: the game's components expect
# the services the composition root injects, which a bare loader has not got.
set(KERFUZZ_FUZZ_ENGINE_ARCHIVES kz_engine_core kz_engine_physics kz_engine_nav kz_engine_input
    kz_engine_audio kz_engine_render kz_engine_ui)
set(KERFUZZ_FUZZ_LINK_SceneData WHOLE ${KERFUZZ_FUZZ_ENGINE_ARCHIVES})
set(KERFUZZ_FUZZ_LINK_PrefabData WHOLE ${KERFUZZ_FUZZ_ENGINE_ARCHIVES})
# The save and time targets take the few game sources they fuzz, not the whole game: less to build
# with clang, and nothing else of the game to keep compiling there.
set(KERFUZZ_FUZZ_SOURCES_SaveDocument src/progression/SaveManager.cpp)
set(KERFUZZ_FUZZ_LINK_SaveDocument kz_engine_core)
set(KERFUZZ_FUZZ_SOURCES_TimeAnswer src/progression/TimeOnline.cpp)
set(KERFUZZ_FUZZ_LINK_TimeAnswer kz_engine_core)
set(KERFUZZ_FUZZ_LINK_LocalizationTable kz_engine_core)

if(KERFUZZ_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KERFUZZ_FUZZ needs clang (libFuzzer): use the fuzz preset")
  endif()
  add_custom_target(kz_fuzz)
  foreach(src ${KERFUZZ_FUZZ_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name ${name})
    set(exe fuzz_${name})
    set(extra)
    foreach(f ${KERFUZZ_FUZZ_SOURCES_${name}})
      list(APPEND extra ${CMAKE_SOURCE_DIR}/${f})
    endforeach()
    add_executable(${exe} ${src} ${extra})
    target_compile_definitions(${exe} PRIVATE KERFUZZ_LIBFUZZER)
    target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests/fuzz)
    target_compile_options(${exe} PRIVATE ${KERFUZZ_WARNINGS})
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
    set(link ${KERFUZZ_FUZZ_LINK_${name}})
    if(NOT link)
      message(FATAL_ERROR "cmake/Fuzz.cmake: say what fuzz target ${name} links (KERFUZZ_FUZZ_LINK_${name})")
    endif()
    list(GET link 0 first)
    if(first STREQUAL "WHOLE")
      list(REMOVE_AT link 0)
      kerfuzz_link_whole(${exe} ${link})
    else()
      target_link_libraries(${exe} PRIVATE ${link})
    endif()
    add_dependencies(kz_fuzz ${exe})
  endforeach()
elseif(TARGET test_fuzz_unit)
  target_sources(test_fuzz_unit PRIVATE ${KERFUZZ_FUZZ_SOURCES})
endif()
