#pragma once
// Registration of the animation module's components for scene files.
namespace nb {

class TypeRegistry;

/// Registers Animator, ClipPlayer, Rig and BoneVisual.
void RegisterAnimTypes(TypeRegistry& types);

}  // namespace nb
