#include "platform/input/input_types.h"

#include "platform/core/type_info.h"

namespace nb {
void RegisterInputTypes(TypeRegistry& /*registry*/) {}
}  // namespace nb
