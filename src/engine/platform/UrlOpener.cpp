/*
 * Checks an address, remembers it, then logs it or starts xdg-open as a child process, depending
 * on a process-wide switch that is off at first.
 */
#include "engine/platform/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace Engine::Platform {
namespace {
bool s_launch = false;
std::string s_last;
}  // namespace

bool UrlOpener::IsOpenable(const std::string& url) {
    const bool scheme = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0 || url.rfind("market://", 0) == 0;
    if (!scheme) return false;
    // Unsigned, so bytes from 0x80 up, as in UTF-8 text, pass instead of comparing as negative.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

bool UrlOpener::Open(const std::string& url) {
    if (!IsOpenable(url)) {
        Log::Error("Can't open '{0}': not a web or store address", url);
        return false;
    }
    // Remembered before the switch is checked, so it is kept even if launching is off or fails.
    s_last = url;
    if (!s_launch) {
        Log::Info("Open address (not launched): {0}", url);
        return true;
    }
    std::string program = "xdg-open";
    std::string argument = url;
    // argv needs writable strings and a closing null.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ); rc != 0) {
        Log::Error("Can't run xdg-open for '{0}' (error {1})", url, rc);
        return false;
    }
    Log::Info("Opened address: {0}", url);
    // Reaped off the main thread: xdg-open may wait for the browser.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

void UrlOpener::SetLaunchEnabled(bool enabled) { s_launch = enabled; }
bool UrlOpener::LaunchEnabled() { return s_launch; }
const std::string& UrlOpener::LastOpened() { return s_last; }

}  // namespace Engine::Platform
