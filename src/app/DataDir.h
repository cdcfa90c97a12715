#pragma once
// The data folder of one game: made usable before anything is written into it, and held by one
// process at a time. Two games on one folder would each keep their own copy of the player's records
// and overwrite the other's saves, so the second one is turned away while the first runs.
#include <string>

namespace Kerfuzz::App {

/// Makes `dir` ready for use: creates it (with its parents when `createParents`, the default
/// folder; an explicit --data-dir must have its parent already) and checks that it is a folder we
/// can write in. False with `error` naming the folder and the reason.
bool PrepareDataDir(const std::string& dir, bool createParents, std::string& error);

/// The exclusive hold of a data folder, released when destroyed or when the process ends (also
/// when it is killed).
class DataDirLock {
public:
    /// The lock file inside the data folder.
    static constexpr const char* FILE_NAME = "kerfuzz.lock";

    DataDirLock() = default;
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    /// Takes the folder without waiting. False with `error` when another process holds it (naming
    /// that process when it left its id) or the lock file can't be made.
    bool TryLock(const std::string& dir, std::string& error);
    bool Locked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace Kerfuzz::App
