#pragma once
#include <string>
#include <string_view>

#include "platform/core/load_error.h"

namespace nb {

/// Thrown by the parsers of rigs, clips and controllers; `where` names the place at fault
/// ("bone 'LeftHand': field 'size'") and `what()` reads "where: message".
class AnimDataError : public std::runtime_error {
  public:
    AnimDataError(std::string where, std::string message);
    const std::string& where() const { return where_; }
    const std::string& message() const { return message_; }
    /// The error in the loaders' common form: the trailing "field 'x'" of `where` becomes the
    /// field, the rest the place inside `file`.
    LoadError ToLoadError(std::string file) const;

  private:
    std::string where_;
    std::string message_;
};

}  // namespace nb
