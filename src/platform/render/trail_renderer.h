#pragma once
// A ribbon left behind by a moving object (weapon trails). Points older than `time` seconds
// fade out and are dropped; `emitting` pauses new points without cutting the tail.
#include <vector>

#include "platform/core/core.h"

namespace nb {

class TrailRenderer : public Component {
    NB_COMPONENT(TrailRenderer)

  public:
    struct Point {
        Vec3 position;
        double time;
    };

    /// Length of the trail in seconds (scaled time).
    float time = 0.15f;
    float startWidth = 0.12f;
    float endWidth = 0.0f;
    Color startColor{1, 1, 1, 0.8f};
    Color endColor{1, 1, 1, 0};
    bool emitting = true;
    /// A new point is added once the object has moved this far.
    float minVertexDistance = 0.02f;

    void Clear() { points_.clear(); }
    const std::vector<Point>& points() const { return points_; }
    /// 0 at the head (now) .. 1 at the tail (`time` ago).
    float AgeFraction(const Point& p) const;

    void LateUpdate() override;
    void OnDisable() override { points_.clear(); }

    static void Describe(TypeBuilder<TrailRenderer>& t) {
        t.Field("time", &TrailRenderer::time)
            .Field("startWidth", &TrailRenderer::startWidth)
            .Field("endWidth", &TrailRenderer::endWidth)
            .Field("startColor", &TrailRenderer::startColor)
            .Field("endColor", &TrailRenderer::endColor)
            .Field("emitting", &TrailRenderer::emitting)
            .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
            .Method("Clear", &TrailRenderer::Clear);
    }

  private:
    std::vector<Point> points_;
    double now_ = 0;
};

}  // namespace nb
