/*
 * Enters the physics component types in the type registry, one Register call each: the body, then
 * colliders, then joints.
 */
#include "platform/physics/physics.h"

namespace nb {

void RegisterPhysicsTypes(TypeRegistry& types) {
    types.Register<Rigidbody>();
    types.Register<BoxCollider>();
    types.Register<SphereCollider>();
    types.Register<CapsuleCollider>();
    types.Register<MeshCollider>();
    types.Register<HingeJoint>();
    types.Register<CharacterJoint>();
}

}  // namespace nb
