#include "platform/physics/debug_drawer.h"

#include "platform/core/log.h"
#include "platform/physics/coordinates.h"
#include "platform/physics/physics_world.h"

namespace nb {

void DebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& color) {
    world_.AddDebugLine({FromBt(from), FromBt(to), Color(FromBt(color), 1)});
}

void DebugDrawer::drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar, int,
                                   const btVector3& color) {
    // A short stroke along the normal: 10 cm is visible at play distance without cluttering.
    drawLine(pointOnB, pointOnB + normalOnB * btScalar(0.1), color);
}

void DebugDrawer::reportErrorWarning(const char* text) {
    Log::Warning(fmt::format("Bullet: {}", text));
}

}  // namespace nb
