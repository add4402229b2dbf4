/*
 * Registers the four animation components with the registry passed in, so that scene files can use
 * them.
 */
#include "platform/anim/anim_types.h"

#include "platform/anim/animator.h"
#include "platform/anim/bone_visual.h"
#include "platform/anim/clip_player.h"
#include "platform/anim/rig.h"

namespace nb {

void RegisterAnimTypes(TypeRegistry& types) {
    types.Register<Animator>();
    types.Register<ClipPlayer>();
    types.Register<Rig>();
    types.Register<BoneVisual>();
}

}  // namespace nb
