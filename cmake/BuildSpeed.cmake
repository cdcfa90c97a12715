# Build speed: linking the programs of the whole game and writing their debug information dominate
# a rebuild, and CI builds everything twice (plain and sanitised).

# Line tables only (-g1): enough for stack traces and sanitizer reports, much less to write and link.
option(KERFUZZ_LINE_TABLES "Debug information as line tables only" OFF)
if(KERFUZZ_LINE_TABLES)
  add_compile_options(-g1)
endif()

# A fast linker where there is one: lld links a game test program in a fraction of ld's time.
option(KERFUZZ_FAST_LINKER "Link with lld when the toolchain has it" ON)
if(KERFUZZ_FAST_LINKER)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" KERFUZZ_HAS_LLD)
  if(KERFUZZ_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
