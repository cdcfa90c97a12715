#pragma once
// Where the game keeps its data (preferences, logs, analytics) and finds its assets.
#include <string>

namespace Engine {

class Paths {
public:
    static const std::string& DataDir() { return dataDir_; }
    static void SetDataDir(std::string dir) { dataDir_ = std::move(dir); }
    static const std::string& AssetsDir() { return assetsDir_; }
    static void SetAssetsDir(std::string dir) { assetsDir_ = std::move(dir); }
    static const std::string& GeneratedDir() { return generatedDir_; }
    static void SetGeneratedDir(std::string dir) { generatedDir_ = std::move(dir); }
    /// Folder of the build-time files: GeneratedDir() when it exists, else "generated" beside the program.
    static const std::string& GeneratedRoot();
    /// $XDG_DATA_HOME/kerfuzz, else ~/.local/share/kerfuzz.
    static std::string DefaultDataDir();

private:
    static inline std::string dataDir_ = ".";
    static inline std::string assetsDir_ = "assets";
    static inline std::string generatedDir_ = "generated";
};

}  // namespace Engine
