#pragma once
// Where meshes, textures, materials and shaders are found: the assets folder first, then the folder
// of files the build-time tools generate (meshes, baked animations, atlases).
#include <string>
#include <string_view>

namespace Engine {

class RenderAssets {
public:
    /// Folder of generated files: Paths::GeneratedDir() when it exists, else "generated" beside the program.
    static void SetGeneratedRoot(std::string path);
    static const std::string& GeneratedRoot();
    /// Full path of an existing file `relativePath` under the assets or generated folder, or "".
    /// Names that could leave those folders (absolute, "..") are refused with an error.
    static std::string Resolve(std::string_view relativePath);
    static bool IsSafeName(std::string_view relativePath);
    /// Whole text of an asset file; false (nothing logged) when it doesn't exist or can't be read.
    static bool ReadText(std::string_view relativePath, std::string& out);
};

}  // namespace Engine
