/*
 * Sends log lines to a shared list of sinks and implements the console, file and in-memory ones.
 * One process-wide state holds the sinks and the minimum level behind a mutex. Log::Write filters
 * by level, copies the sink list under that mutex and calls the sinks after releasing it.
 * CaptureSink guards its entries with its own mutex, since writes can arrive from several threads
 * at once.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace Engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    LogLevel level = LogLevel::Info;
};

LogState& State() {
    // Built on first use, so logging works even during static initialisation of other files.
    static LogState state;
    return state;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "[I] ";
        case LogLevel::Warning: return "[W] ";
        case LogLevel::Error: return "[E] ";
    }
    return "";
}

}  // namespace

void ConsoleSink::Write(LogLevel level, std::string_view message) {
    // The view need not be null-terminated, so its length is passed as the precision.
    std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(message.size()), message.data());
}

// If the open fails, file_ stays null and Write drops its lines.
FileSink::FileSink(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {}

FileSink::~FileSink() {
    if (file_) std::fclose(file_);
}

void FileSink::Write(LogLevel level, std::string_view message) {
    if (!file_) return;
    std::fprintf(file_, "%s%.*s\n", Prefix(level), static_cast<int>(message.size()), message.data());
    std::fflush(file_);
}

void CaptureSink::Write(LogLevel level, std::string_view message) {
    std::lock_guard lock(mutex_);
    entries_.push_back({level, std::string(message)});
}

std::vector<CaptureSink::Entry> CaptureSink::Entries() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so callers can iterate while logging continues.
    return entries_;
}

int CaptureSink::Count(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.level == level && e.message.find(fragment) != std::string::npos;
    }));
}

int CaptureSink::CountLevel(LogLevel level) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.level == level; }));
}

void CaptureSink::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

void Log::Write(LogLevel level, std::string_view message) {
    auto& s = State();
    std::vector<std::shared_ptr<LogSink>> sinks;
    {
        std::lock_guard lock(s.mutex);
        // With the level at Warning (1), Info (0) stops here and Error (2) passes.
        if (level < s.level) return;
        // The copied shared_ptrs keep each sink alive during the loop, and a sink may itself log
        // or change the list without deadlocking. A sink removed meanwhile can still receive this
        // line.
        sinks = s.sinks;
    }
    for (auto& sink : sinks) sink->Write(level, message);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Erases every matching entry, so a sink added twice is gone after one call.
    std::erase(s.sinks, sink);
}

void Log::ClearSinks() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.clear();
}

void Log::SetLevel(LogLevel level) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.level = level;
}

LogLevel Log::Level() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.level;
}

bool Log::ParseLevel(std::string_view text, LogLevel& out) {
    // Matching is exact and lowercase; on failure out keeps its value.
    if (text == "info") out = LogLevel::Info;
    else if (text == "warning") out = LogLevel::Warning;
    else if (text == "error") out = LogLevel::Error;
    else return false;
    return true;
}

// Capturing adds to the installed sinks rather than replacing them, and the global level still
// applies.
ScopedLogCapture::ScopedLogCapture() : sink_(std::make_shared<CaptureSink>()) { Log::AddSink(sink_); }
ScopedLogCapture::~ScopedLogCapture() { Log::RemoveSink(sink_); }

}  // namespace Engine
