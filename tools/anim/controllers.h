#pragma once
#include "writer.h"

namespace gen {

/// Writes every controller under assets/controllers/.
void Controllers(Output& out);

}  // namespace gen
