/*
 * Builds the parsers' exception text from a place and a message, and splits that place again for
 * the loaders' common error form.
 */
#include "platform/anim/anim_error.h"

namespace nb {

// The base class is initialised first, so it reads both strings before they are moved into the
// members.
AnimDataError::AnimDataError(std::string where, std::string message)
    : std::runtime_error(where.empty() ? message : where + ": " + message),
      where_(std::move(where)),
      message_(std::move(message)) {}

LoadError AnimDataError::ToLoadError(std::string file) const {
    LoadError e{std::move(file), where_, "", message_};
    constexpr std::string_view kField = "field '";
    // The last match counts, as places nest from outside in. "bone 'LeftHand': field 'size'"
    // matches at 17, giving the object "bone 'LeftHand'" and the field "size". A place that does
    // not end in a named field stays whole as the object.
    const auto at = where_.rfind(kField);
    if (at != std::string::npos && (at == 0 || where_.compare(at - 2, 2, ": ") == 0) &&
        where_.back() == '\'' && where_.size() > at + kField.size() + 1) {
        e.field = where_.substr(at + kField.size(), where_.size() - at - kField.size() - 1);
        e.object = at == 0 ? std::string() : where_.substr(0, at - 2);
    }
    return e;
}

}  // namespace nb
