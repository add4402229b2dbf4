// Fights in the yard's combat range, the hero driven only by a scripted control track.
#include "yard.h"

namespace combat {
namespace {}
}  // namespace combat
