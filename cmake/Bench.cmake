# Each bench/*.cpp is one Google Benchmark program linked against the whole game.
file(GLOB bench_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
foreach(src ${bench_srcs})
  get_filename_component(n ${src} NAME_WE)
  add_executable(bench_${n} ${src})
  target_link_libraries(bench_${n} PRIVATE benchmark::benchmark)
  kerfuzz_link_whole(bench_${n} ${KERFUZZ_ALL_ARCHIVES})
  target_compile_options(bench_${n} PRIVATE ${KERFUZZ_WARNINGS})
endforeach()
