/*
 * Prepares the data folder and then holds it through an flock on a file inside it. PrepareDataDir
 * has to succeed first, because the lock file can only be made in an existing, writable folder.
 * The lock lasts as long as the descriptor kept in the DataDirLock object.
 */
#include "app/DataDir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace Kerfuzz::App {

bool PrepareDataDir(const std::string& dir, bool createParents, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path(dir);
    if (fs::exists(path, ec) && !fs::is_directory(path, ec)) {
        error = "the data folder '" + dir + "' is not a folder";
        return false;
    }
    if (!fs::exists(path, ec)) {
        // create_directory makes the last level only, so a missing parent ends up as an error in
        // `ec`.
        if (createParents) fs::create_directories(path, ec);
        else fs::create_directory(path, ec);
        if (ec) {
            error = "the data folder '" + dir + "' can't be created: " + ec.message();
            return false;
        }
    }
    // Permissions say little for root or odd file systems: try to make a file.
    const std::string probe = (path / ".kerfuzz-write-test").string();
    // O_TRUNC accepts a probe file left over from an interrupted run.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "the data folder '" + dir + "' is not writable: " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool DataDirLock::TryLock(const std::string& dir, std::string& error) {
    const std::string path = (std::filesystem::path(dir) / FILE_NAME).string();
    // The file is opened without O_TRUNC, because it may hold the id of the running holder, which
    // is read below when the lock is refused.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "the data folder '" + dir + "' can't be locked: " + std::strerror(errno);
        return false;
    }
    // flock belongs to this open file: a killed process can't leave the folder locked.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved at once, since pread and close may overwrite it.
        const int why = errno;
        char holder[32] = {};
        const ssize_t n = ::pread(fd, holder, sizeof(holder) - 1, 0);
        ::close(fd);
        // The id is optional: an empty or failed read just leaves it out of the message.
        std::string pid = n > 0 ? std::string(holder, static_cast<size_t>(n)) : std::string();
        while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
        if (why == EWOULDBLOCK)
            error = "the data folder '" + dir + "' is in use by another kerfuzz" +
                    (pid.empty() ? std::string() : " (process " + pid + ")") +
                    "; quit it first or choose another folder with --data-dir";
        else
            error = "the data folder '" + dir + "' can't be locked: " + std::strerror(why);
        return false;
    }
    // The old text is cut first. Otherwise "99\n" written over "12345\n" would leave "99\n45\n".
    const std::string self = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, self.data(), self.size(), 0) < 0) {
        // The id only makes the message of a second start nicer.
    }
    // An earlier hold is dropped only once the new one is taken, so a failed call keeps it.
    // Locking the same folder again through this object fails, because flock treats the second
    // open as a rival.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return true;
}

}  // namespace Kerfuzz::App
