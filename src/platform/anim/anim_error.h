#pragma once
#include <stdexcept>

namespace nb {

/// Thrown by the parsers of rigs, clips and controllers; the text names the place at fault
/// ("bone 'LeftHand': field 'size': expected [x, y, z]").
class AnimDataError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace nb
