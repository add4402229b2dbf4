#include "platform/core/load_error.h"

namespace nb {

std::string LoadError::Text() const {
    std::string out = file.empty() ? std::string("(no file)") : file;
    if (!object.empty()) out += ": " + object;
    if (!field.empty()) out += ": field '" + field + "'";
    out += ": " + message;
    // One error, one log line, whatever the file held.
    for (char& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    return out;
}

void LogLoadError(const LoadError& error, LogLevel level) {
    Log::Write(level, "load: " + error.Text());
}

}  // namespace nb
