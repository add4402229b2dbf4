#pragma once
// One way for every loader to say what went wrong with a file: which file, where inside it
// (an object path, a layer and state, a frame), which field, and why. Loaders throw
// LoadFailure while reading, catch it at their edge and hand back a LoadResult; whoever owns
// the log writes each error with LogLoadError, so every broken file reads the same way.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/log.h"

namespace nb {

/// Where and why a file (or one item in it) could not be loaded.
struct LoadError {
    /// The file as the game named it ("scenes/Demo.json", a user's settings path).
    std::string file;
    /// The place inside the file ("object 'Hero/Eye', component 'Spinner'", "layer 'Base':
    /// state 'Jump'", "frame 12"); empty for the file as a whole.
    std::string object;
    /// The field being read ("speed", "loadout.arrows"); empty when no field is at fault.
    std::string field;
    std::string message;

    /// "file: object: field 'f': message", leaving out the parts that are empty.
    std::string Text() const;
};

/// Thrown inside a loader; carries the error to the loader's edge.
class LoadFailure : public std::runtime_error {
  public:
    explicit LoadFailure(LoadError e) : std::runtime_error(e.Text()), error_(std::move(e)) {}
    const LoadError& error() const { return error_; }

  private:
    LoadError error_;
};

/// What a loader hands back: the loaded value (or a stand-in, or nothing) and every fault met.
/// `value` with errors means the usable rest was kept; no value means nothing was usable.
template <typename T>
struct LoadResult {
    std::shared_ptr<T> value;
    std::vector<LoadError> errors;

    bool ok() const { return value != nullptr && errors.empty(); }
    explicit operator bool() const { return value != nullptr; }
    static LoadResult Failed(LoadError e) {
        LoadResult r;
        r.errors.push_back(std::move(e));
        return r;
    }
};

/// The one log line of a load error: "load: <Text()>". Loaders whose fault the player never
/// notices (a silent sound, the default settings) log it as a warning.
void LogLoadError(const LoadError& error, LogLevel level = LogLevel::Error);
template <typename T>
void LogLoadErrors(const LoadResult<T>& result, LogLevel level = LogLevel::Error) {
    for (const LoadError& e : result.errors) LogLoadError(e, level);
}

}  // namespace nb
