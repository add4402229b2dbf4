/*
 * Adds the kit's three component types to the given registry, so they must be complete types here.
 */
#include "platform/kits/touch/touch_types.h"

#include "platform/kits/touch/touch_button.h"
#include "platform/kits/touch/touch_pad.h"
#include "platform/kits/touch/touch_stick.h"

namespace nb {

void RegisterTouchTypes(TypeRegistry& registry) {
    registry.Register<TouchStick>();
    registry.Register<TouchPad>();
    registry.Register<TouchButton>();
}

}  // namespace nb
