#pragma once
// Collects Bullet's debug drawing (shape wireframes, contact normals) as line segments in the
// world's debugLines(). Internal to the physics module.
#include <LinearMath/btIDebugDraw.h>

namespace nb {

class PhysicsWorld;

class DebugDrawer final : public btIDebugDraw {
  public:
    explicit DebugDrawer(PhysicsWorld& world) : world_(world) {}
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    void drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance,
                          int lifeTime, const btVector3& color) override;
    void reportErrorWarning(const char* text) override;
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int mode) override { mode_ = mode; }
    int getDebugMode() const override { return mode_; }

  private:
    PhysicsWorld& world_;
    int mode_ = DBG_DrawWireframe | DBG_DrawContactPoints;
};

}  // namespace nb
