# Every dependency comes from Debian packages (scripts/setup.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(glm REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(Bullet REQUIRED)
find_package(SDL2 REQUIRED)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
find_package(GTest)
find_package(benchmark QUIET)

add_library(kz_deps_base INTERFACE)
target_link_libraries(kz_deps_base INTERFACE fmt::fmt nlohmann_json::nlohmann_json glm::glm Threads::Threads)
target_compile_definitions(kz_deps_base INTERFACE GLM_FORCE_RADIANS GLM_ENABLE_EXPERIMENTAL)

add_library(kz_deps_io INTERFACE)
target_link_libraries(kz_deps_io INTERFACE SQLite::SQLite3 CURL::libcurl)

add_library(kz_deps_physics INTERFACE)
target_include_directories(kz_deps_physics SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(kz_deps_physics INTERFACE ${BULLET_LIBRARIES})

add_library(kz_deps_nav INTERFACE)
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIB Recast REQUIRED)
find_library(DETOUR_LIB Detour REQUIRED)
find_library(DETOURCROWD_LIB DetourCrowd REQUIRED)
target_include_directories(kz_deps_nav SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(kz_deps_nav INTERFACE ${DETOURCROWD_LIB} ${DETOUR_LIB} ${RECAST_LIB})

add_library(kz_deps_sdl INTERFACE)
target_link_libraries(kz_deps_sdl INTERFACE SDL2::SDL2 PkgConfig::SDL2_MIXER)

add_library(kz_deps_gl INTERFACE)
target_link_libraries(kz_deps_gl INTERFACE PkgConfig::EPOXY)
find_path(STB_INCLUDE_DIR stb_image_write.h PATH_SUFFIXES stb REQUIRED)
target_include_directories(kz_deps_gl SYSTEM INTERFACE ${STB_INCLUDE_DIR})

# Dear ImGui: the library from the package plus its SDL2 and OpenGL3 backends built from the shipped sources.
find_path(IMGUI_INCLUDE_DIR imgui.h PATH_SUFFIXES imgui REQUIRED)
find_library(IMGUI_LIB imgui REQUIRED)
# Debian's libimgui takes its font rasteriser and rectangle packer from libstb.
find_library(STB_LIB stb REQUIRED)
set(IMGUI_BACKENDS_DIR /usr/share/doc/libimgui-dev/examples/backends)
add_library(kz_imgui_backends STATIC ${IMGUI_BACKENDS_DIR}/imgui_impl_sdl.cpp ${IMGUI_BACKENDS_DIR}/imgui_impl_opengl3.cpp)
target_include_directories(kz_imgui_backends SYSTEM PUBLIC ${IMGUI_INCLUDE_DIR} ${IMGUI_INCLUDE_DIR}/backends ${IMGUI_BACKENDS_DIR})
target_link_libraries(kz_imgui_backends PUBLIC ${IMGUI_LIB} ${STB_LIB} SDL2::SDL2 PkgConfig::EPOXY)
# The backend loads GL through libepoxy's headers rather than its bundled loader.
target_compile_definitions(kz_imgui_backends PUBLIC IMGUI_IMPL_OPENGL_LOADER_CUSTOM)
target_compile_options(kz_imgui_backends PRIVATE -w -include epoxy/gl.h)
add_library(kz_deps_imgui INTERFACE)
target_link_libraries(kz_deps_imgui INTERFACE kz_imgui_backends)
