/*
 * Sends each log line to stderr and to the registered captures through one shared sink. The sink's
 * mutex guards its settings and the capture list, while each capture guards its own lines with a
 * second mutex. Write takes the sink's lock first and a capture's second.
 */
#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace nb {
namespace {

struct Sink {
    std::mutex mutex;
    std::vector<LogCapture*> captures;
    // Runs once, when the sink is first used; an unset or unrecognised value gives Info.
    LogLevel stderrLevel = [] {
        const char* env = std::getenv("NB_LOG_LEVEL");
        if (!env) return LogLevel::Info;
        std::string_view v(env);
        if (v == "debug") return LogLevel::Debug;
        if (v == "warning") return LogLevel::Warning;
        if (v == "error") return LogLevel::Error;
        return LogLevel::Info;
    }();
    bool quiet = false;
};

Sink& TheSink() {
    // Built on first use, so logging also works during the static initialisation of other files.
    static Sink sink;
    return sink;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "[debug] ";
        case LogLevel::Info:
            return "";
        case LogLevel::Warning:
            return "[warning] ";
        case LogLevel::Error:
            return "[error] ";
    }
    return "";
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    Sink& sink = TheSink();
    // Held through the capture loop, so a LogCapture being destroyed on another thread waits until
    // Add is done with it. The mutex is not recursive: nothing called under it may log.
    std::lock_guard lock(sink.mutex);
    if (level >= sink.stderrLevel && !sink.quiet) {
        // A string_view need not end in a null character, hence the explicit length.
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
    }
    for (LogCapture* c : sink.captures) c->Add(level, text);
}

void Log::SetStderrLevel(LogLevel level) {
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    sink.stderrLevel = level;
}

void Log::SetStderrQuiet(bool quiet) {
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    sink.quiet = quiet;
}

LogCapture::LogCapture() {
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    sink.captures.push_back(this);
}

LogCapture::~LogCapture() {
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    std::erase(sink.captures, this);
}

void LogCapture::Add(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(text)});
}

// Returns a copy, so the caller can go through it while other threads keep logging.
std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

int LogCapture::Count(std::string_view needle) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.text.find(needle) != std::string::npos;
    }));
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace nb
