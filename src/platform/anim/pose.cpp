/*
 * Blends sampled clips slot by slot and writes the result to transforms. Bind resolves paths to
 * slots and records their rest values; AddClip and AddPose then pile weighted sums into a buffer,
 * Finish turns those sums into usable values, and Write hands them to the transforms. A buffer has
 * to be sized to the binding before anything is added, cleared between blends, and finished before
 * it is written or added to another buffer, because until then it holds sums rather than poses.
 */
#include "platform/anim/pose.h"

#include "platform/anim/rig.h"

namespace nb {

void PoseBuffer::Resize(std::size_t n) {
    // The start value is an all-zero quaternion, not identity, because the slot is a running sum;
    // identity would pull each blend toward no rotation.
    rot.assign(n, Quat(0, 0, 0, 0));
    pos.assign(n, Vec::zero);
    scl.assign(n, Vec::zero);
    wr.assign(n, 0);
    wp.assign(n, 0);
    ws.assign(n, 0);
}

void PoseBuffer::Clear() {
    std::fill(rot.begin(), rot.end(), Quat(0, 0, 0, 0));
    std::fill(pos.begin(), pos.end(), Vec::zero);
    std::fill(scl.begin(), scl.end(), Vec::zero);
    std::fill(wr.begin(), wr.end(), 0.0f);
    std::fill(wp.begin(), wp.end(), 0.0f);
    std::fill(ws.begin(), ws.end(), 0.0f);
}

namespace {
// A quaternion and its negative are the same rotation, so flipping the sign changes only how it
// sums. The first contribution has nothing to compare with and is taken as it is.
inline void AddRot(Quat& acc, float& wacc, Quat q, float w) {
    // Blend on the same hemisphere as what is already there, so opposite-signed keys do not
    // cancel out.
    if (wacc > 0 && glm::dot(acc, q) < 0) q = -q;
    acc += q * w;
    wacc += w;
}
}  // namespace

void PoseBuffer::AddClip(const AnimationClip& clip, const std::vector<int>& slots, float t, float w) {
    if (w <= 0) return;
    const std::size_t n = std::min(slots.size(), clip.curves.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The slot number must be a valid index into the buffer; it is used without a range check.
        const auto s = static_cast<std::size_t>(slots[i]);
        const TransformCurve& c = clip.curves[i];
        // A channel without keys adds no weight, which is how Finish and Write later know that the
        // clip did not animate it.
        if (!c.rotation.empty()) AddRot(rot[s], wr[s], clip.Sample(c.rotation, t), w);
        if (!c.position.empty()) {
            pos[s] += clip.Sample(c.position, t) * w;
            wp[s] += w;
        }
        if (!c.scale.empty()) {
            scl[s] += clip.Sample(c.scale, t) * w;
            ws[s] += w;
        }
    }
}

void PoseBuffer::AddPose(const PoseBuffer& p, float w) {
    if (w <= 0) return;
    for (std::size_t s = 0; s < p.size() && s < size(); ++s) {
        // The source weight is only a gate: the slot is added with w, not w times its own weight,
        // because Finish has already raised it to 1.
        if (p.wr[s] > 0) AddRot(rot[s], wr[s], p.rot[s], w);
        if (p.wp[s] > 0) {
            pos[s] += p.pos[s] * w;
            wp[s] += w;
        }
        if (p.ws[s] > 0) {
            scl[s] += p.scl[s] * w;
            ws[s] += w;
        }
    }
}

void PoseBuffer::Finish(const PoseBuffer& rest) {
    constexpr float kFull = 0.9999f;
    for (std::size_t s = 0; s < size(); ++s) {
        if (wr[s] > 0) {
            // With weight 0.25, a summed position x of 1 and a rest x of 2, the result is 1 + 2 *
            // 0.75 = 2.5. Weights summing to 2 are divided by 2 instead; rotations need no such
            // division because normalising removes the scale.
            if (wr[s] < kFull) AddRot(rot[s], wr[s], rest.rot[s], 1 - wr[s]);
            const float len2 = glm::dot(rot[s], rot[s]);
            // Rotations that nearly cancel leave a sum too short to normalise, so the rest
            // rotation is used.
            rot[s] = len2 > 1e-12f ? rot[s] / std::sqrt(len2) : rest.rot[s];
            wr[s] = 1;
        }
        if (wp[s] > 0) {
            if (wp[s] < kFull)
                pos[s] += rest.pos[s] * (1 - wp[s]);
            else
                pos[s] /= wp[s];
            wp[s] = 1;
        }
        if (ws[s] > 0) {
            if (ws[s] < kFull)
                scl[s] += rest.scl[s] * (1 - ws[s]);
            else
                scl[s] /= ws[s];
            ws[s] = 1;
        }
    }
}

Transform* ResolvePath(Transform& root, const std::string& path) {
    if (path.empty()) return &root;
    if (path.find('/') != std::string::npos) return root.Find(path);
    return FindDescendant(root, path);
}

void PoseBinding::Bind(Transform& root, const std::vector<BindingPath>& paths) {
    slots_.assign(paths.size(), {});
    names_.assign(paths.size(), {});
    rest_.Resize(paths.size());
    std::vector<std::string> missing;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        names_[i] = paths[i].path;
        Transform* t = ResolvePath(root, paths[i].path);
        if (!t) {
            // The slot stays in place with no target, so slot numbers still match path indices.
            // Identity and unit scale replace the zeros from Resize.
            missing.push_back(paths[i].path);
            rest_.rot[i] = kIdentity;
            rest_.scl[i] = Vec::one;
            continue;
        }
        slots_[i] = {t, paths[i].rotation, paths[i].position, paths[i].scale};
        // Rest is whatever the transform holds at this moment, so binding after a pose was written
        // records that pose as rest.
        rest_.rot[i] = t->localRotation();
        rest_.pos[i] = t->localPosition();
        rest_.scl[i] = t->localScale();
    }
    // Full weights make the rest pose count as finished, so AddPose can blend it like any other.
    std::fill(rest_.wr.begin(), rest_.wr.end(), 1.0f);
    std::fill(rest_.wp.begin(), rest_.wp.end(), 1.0f);
    std::fill(rest_.ws.begin(), rest_.ws.end(), 1.0f);
    if (!missing.empty()) {
        std::string list;
        for (std::size_t i = 0; i < missing.size() && i < 4; ++i)
            list += (i ? ", " : "") + ("'" + missing[i] + "'");
        if (missing.size() > 4) list += fmt::format(" and {} more", missing.size() - 4);
        Log::Warning(fmt::format("{}: animation binds {} of {} tracks; not found: {}",
                                 root.gameObject().Path(), paths.size() - missing.size(), paths.size(),
                                 list));
    }
    bound_ = true;
}

void PoseBinding::Write(const PoseBuffer& pose) const {
    for (std::size_t s = 0; s < slots_.size(); ++s) {
        const BoundSlot& b = slots_[s];
        // Channels the slot does not animate are passed their current values below, so changes
        // made to them elsewhere survive the write.
        Transform* t = b.target.Get();
        if (!t) continue;
        // One write per bone; a bone whose values did not change is not marked at all.
        t->SetLocalPose(b.position ? (pose.wp[s] > 0 ? pose.pos[s] : rest_.pos[s]) : t->localPosition(),
                        b.rotation ? (pose.wr[s] > 0 ? pose.rot[s] : rest_.rot[s]) : t->localRotation(),
                        b.scale ? (pose.ws[s] > 0 ? pose.scl[s] : rest_.scl[s]) : t->localScale());
    }
}

}  // namespace nb
