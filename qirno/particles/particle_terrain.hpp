#pragma once

#include "qirno/math/vec3.hpp"

#include <memory>
#include <optional>
#include <utility>

// What a particle collides with: a height field answering, at a world point
// (x, y), its height and its unit surface normal, both empty outside it.
// A terrain is given to the collision module through qirno_particle_terrain.
class QIRNO_ParticleTerrain {
public:
    virtual ~QIRNO_ParticleTerrain() = default;
    virtual std::optional<double> get_height(double x, double y) const = 0;
    virtual std::optional<QIRNO_Vec3> get_normal(double x, double y) const = 0;
};

namespace qirno::detail {

// Holds any surface with the two queries, shared with its other holders.
template <class T>
class ParticleTerrainOf final : public QIRNO_ParticleTerrain {
public:
    explicit ParticleTerrainOf(std::shared_ptr<T> surface) : surface_(std::move(surface)) {}
    std::optional<double> get_height(double x, double y) const override { return surface_->get_height(x, y); }
    std::optional<QIRNO_Vec3> get_normal(double x, double y) const override { return surface_->get_normal(x, y); }

private:
    std::shared_ptr<T> surface_;
};

} // namespace qirno::detail

// The surface as a particle terrain; null for a null surface.
template <class T>
std::shared_ptr<QIRNO_ParticleTerrain> qirno_particle_terrain(std::shared_ptr<T> surface) {
    if constexpr (std::is_base_of_v<QIRNO_ParticleTerrain, T>) {
        return surface;
    } else {
        if (surface == nullptr)
            return nullptr;
        return std::make_shared<qirno::detail::ParticleTerrainOf<T>>(std::move(surface));
    }
}
