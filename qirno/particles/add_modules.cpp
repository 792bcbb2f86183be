/*
 * Applies the add modules' changes to the particle grid by whole column regions instead of row by
 * row. The timed form adds a constant to each column, while the collision form prepares per-row
 * amounts in the emitter's scratch grid and adds them in one step. Both do nothing without a
 * target column or live rows.
 */
#include "qirno/particles/add_modules.hpp"

#include "engine/core/ds.hpp"
#include "qirno/particles/particle_emitter.hpp"

namespace qirno::detail {

template <class V>
void AddOverTime<V>::on_update(QIRNO_ParticleEmitter& emitter, double deltaTime) {
    const std::optional<int> p = Property;
    if (!p)
        return;
    // a region from row 0 to row -1 would still reach row 0
    const std::size_t rows = emitter.live_rows();
    if (rows == 0)
        return;
    // Region bounds are inclusive, so the last live row is one below the count.
    const auto last = static_cast<double>(rows - 1);
    // deltaTime is in microseconds: 500000 gives 0.5 s, and with Period 2 and Change 4 this update
    // adds 0.25 x 4 = 1.
    const double seconds = deltaTime * 0.000001;
    const double factor = seconds / Period;
    const std::array<double, 4> change = Amount::components(Change);
    double amounts[Amount::count];
    for (int k = 0; k < Amount::count; ++k) amounts[k] = change[static_cast<std::size_t>(k)] * factor;
    for (int k = 0; k < Amount::count; ++k)
        gm::ds_grid_add_region(emitter.Particles, *p + k, 0, *p + k, last, amounts[k]);
}

template <class V>
void AddOnCollision<V>::on_update(QIRNO_ParticleEmitter& emitter, double deltaTime) {
    (void)deltaTime;
    const std::optional<int> p = Property;
    if (!p)
        return;
    const std::size_t rows = emitter.live_rows();
    if (rows == 0)
        return;
    const auto last = static_cast<double>(rows - 1);
    const gm::DsGrid particles = emitter.Particles, compute = emitter.GridCompute;
    const std::array<double, 4> change = Amount::components(Change);
    // Every scratch row is refilled with Change before the multiplication, because the previous
    // contents would otherwise be multiplied in. With Change 3, a HasCollided of 1 leaves 3 in the
    // row and 0 leaves 0.
    for (int k = 0; k < Amount::count; ++k)
        gm::ds_grid_set_region(compute, k, 0, k, last, change[static_cast<std::size_t>(k)]);
    for (int k = 0; k < Amount::count; ++k)
        gm::ds_grid_multiply_grid_region(compute, particles, QIRNO_EParticle::HasCollided, 0,
                                         QIRNO_EParticle::HasCollided, last, k, 0);
    gm::ds_grid_add_grid_region(particles, compute, 0, 0, Amount::count - 1, last, *p, 0);
}

// The member bodies are visible only here, so each value type in use needs its instantiation in
// this list.
template class AddOverTime<double>;
template class AddOverTime<QIRNO_Vec2>;
template class AddOverTime<QIRNO_Vec3>;
template class AddOverTime<QIRNO_Vec4>;
template class AddOnCollision<double>;
template class AddOnCollision<QIRNO_Vec2>;
template class AddOnCollision<QIRNO_Vec3>;
template class AddOnCollision<QIRNO_Vec4>;

} // namespace qirno::detail
