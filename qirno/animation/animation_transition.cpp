#include "qirno/animation/animation.hpp"

#include "engine/core/math.hpp"

#include <cmath>

namespace {

// The translation of a rigid transform, 2 dual conj(real), from the values
// as stored (not normalised).
struct Translation {
    double x, y, z;
};

Translation translation_of(const double* r) {
    const double rx = r[0], ry = r[1], rz = r[2], rw = r[3];
    const double dx = r[4], dy = r[5], dz = r[6], dw = r[7];
    return {2.0 * (dx * rw + dz * ry - dw * rx - dy * rz), 2.0 * (dy * rw + dx * rz - dw * ry - dz * rx),
            2.0 * (dz * rw + dy * rx - dw * rz - dx * ry)};
}

// The rotation made unit. One of length 0 (or not finite) has no direction
// to keep and becomes the identity, so the blend stays finite.
void normalise_rotation(const double* r, double (&q)[4]) {
    const double length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
    if (!(length > 0.0) || !std::isfinite(length)) {
        q[0] = q[1] = q[2] = 0.0;
        q[3] = 1.0;
        return;
    }
    const double inv = 1.0 / length;
    for (int k = 0; k < 4; ++k) q[k] = r[k] * inv;
}

// Node `i` of `from` blended into `to` at factor f, written into `out`.
void blend_node(const double* from, const double* to, double f, double* out) {
    const Translation ta = translation_of(from);
    const Translation tb = translation_of(to);
    const double tx = ta.x + (tb.x - ta.x) * f;
    const double ty = ta.y + (tb.y - ta.y) * f;
    const double tz = ta.z + (tb.z - ta.z) * f;

    double a[4], b[4];
    normalise_rotation(from, a);
    normalise_rotation(to, b);
    double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    // the shorter arc
    if (gm::real_lt(dot, 0.0)) {
        dot = -dot;
        for (double& c : b) c = -c;
    }
    double q[4];
    if (gm::real_gt(dot, 0.9995)) {
        for (int k = 0; k < 4; ++k) q[k] = a[k] + (b[k] - a[k]) * f;
    } else {
        const double theta0 = std::acos(dot);
        const double theta = theta0 * f;
        const double s2 = std::sin(theta) / std::sin(theta0);
        const double s1 = std::cos(theta) - dot * s2;
        for (int k = 0; k < 4; ++k) q[k] = s1 * a[k] + s2 * b[k];
    }
    const double qx = q[0], qy = q[1], qz = q[2], qw = q[3];
    out[0] = qx;
    out[1] = qy;
    out[2] = qz;
    out[3] = qw;
    out[4] = 0.5 * (tx * qw + ty * qz - tz * qy);
    out[5] = 0.5 * (ty * qw + tz * qx - tx * qz);
    out[6] = 0.5 * (tz * qw + tx * qy - ty * qx);
    out[7] = -0.5 * (tx * qx + ty * qy + tz * qz);
}

// The frame at a real index (truncated), or null when there is none.
const QIRNO_AnimationFrame* frame_at(const std::optional<QIRNO_AnimationFrameList>& list, double index) {
    if (!list || !(index > -1.0) || !(index < static_cast<double>(list->size())))
        return nullptr;
    return (*list)[static_cast<std::size_t>(index)].get();
}

} // namespace

std::shared_ptr<QIRNO_Animation> QIRNO_Animation::create_transition(double timeFrom, const QIRNO_Animation& animTo,
                                                                    double timeTo) const {
    // 1. gate: node frames here, and the same kind of data on both sides
    if (!supports_transitions() || spaces_ != animTo.spaces_)
        return nullptr;
    const int space = (spaces_ & QIRNO_FRAMES_PARENT) ? QIRNO_FRAMES_PARENT : QIRNO_FRAMES_WORLD;

    // 3. the two poses, looked up once
    const QIRNO_AnimationFrame* from = frame_at(frames(space), timeFrom);
    const QIRNO_AnimationFrame* to = frame_at(animTo.frames(space), timeTo);
    if (from == nullptr || to == nullptr || to->size() < from->size())
        return nullptr;

    // 2. the transition itself
    auto transition = std::make_shared<QIRNO_Animation>();
    transition->VersionMajor = VersionMajor;
    transition->VersionMinor = VersionMinor;
    transition->spaces_ = space;
    transition->Duration = gm::round((TransitionOut + animTo.TransitionIn) * TicsPerSecond);
    transition->TicsPerSecond = TicsPerSecond;
    transition->isTransition_ = true;

    // 4, 5. every frame baked now; the factor stops short of the target pose
    auto& list = *transition->frames(space);
    const std::size_t frameCount = transition->frame_count();
    const std::size_t nodeCount = from->size() / 8;
    list.reserve(frameCount);
    for (std::size_t j = 0; j < frameCount; ++j) {
        const double f = static_cast<double>(j) / transition->Duration;
        auto frame = std::make_shared<QIRNO_AnimationFrame>(from->size(), 0.0);
        for (std::size_t i = 0; i < nodeCount; ++i)
            blend_node(from->data() + i * 8, to->data() + i * 8, f, frame->data() + i * 8);
        list.push_back(std::move(frame));
    }
    transition->IsLoaded = true;
    return transition;
}
