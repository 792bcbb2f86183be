/*
 * Packs the live rows of an emitter's particle grid into arrays for the system's dynamic batch.
 * submit and render differ only in the batch call they pass to _draw, which chooses a row order,
 * fills one array per batch and hands over the whole list in one call. Sorting permutes a list of
 * row indices, so the grid itself keeps its order.
 */
#include "qirno/particles/particle_emitter.hpp"

#include "engine/core/ds_grid_view.hpp"
#include "engine/core/math.hpp"
#include "qirno/core/exception.hpp"
#include "qirno/particles/particle_system.hpp"
#include "qirno/render/dynamic_batch.hpp"
#include "qirno/scene/camera_state.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

using P = QIRNO_EParticle;

// The reals of one particle's draw record.
constexpr std::size_t record_length = 16;

} // namespace

void QIRNO_ParticleEmitter::_draw(const DrawMethod& drawMethod, std::shared_ptr<QIRNO_Material> material) const {
    check_alive_("_draw");
    const gm::RealGridView view = gm::ds_grid_real_view(Particles);
    // Everything below reads rows 0 to alive - 1, so live particles must sit packed at the front
    // of the grid.
    const std::size_t alive = live_rows(view);
    if (alive == 0)
        return;
    // With no live particles the method has already returned, so a destroyed system throws only
    // when there is something to draw.
    const std::shared_ptr<QIRNO_DynamicBatch>& batch = System->dynamic_batch();
    if (batch == nullptr)
        throw QIRNO_Exception("QIRNO_ParticleEmitter._draw: the particle system was destroyed");
    if (material == nullptr)
        material = System->Material;
    const auto size = static_cast<std::size_t>(batch->Size);

    const std::span<const double> px = view.column(P::PositionX), py = view.column(P::PositionY),
                                  pz = view.column(P::PositionZ);

    // Maps draw position to grid row; without Sort it stays the identity.
    std::vector<std::size_t> order(alive);
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (System->Sort) {
        // Farthest from the camera first. Each distance is taken once and the
        // rows sorted by it exactly: the tolerant three-way comparison is not
        // an ordering a sort may rely on, and any order this gives is one it
        // allows. A NaN distance goes last.
        const QIRNO_Vec3 camera = qirno_camera_get_position();
        std::vector<double> distance(alive);
        for (std::size_t i = 0; i < alive; ++i) {
            const double d = gm::point_distance_3d(px[i], py[i], pz[i], camera.X, camera.Y, camera.Z);
            // Real distances are at least 0, so -1 sorts behind them. A NaN left in place would
            // compare false with everything and break the strict weak ordering that
            // std::stable_sort requires.
            distance[i] = std::isnan(d) ? -1.0 : d;
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return distance[a] > distance[b]; });
    }

    const std::span<const double> rx = view.column(P::RotationX), ry = view.column(P::RotationY),
                                  rz = view.column(P::RotationZ), rw = view.column(P::RotationW);
    const std::span<const double> sx = view.column(P::ScaleX), sy = view.column(P::ScaleY), sz = view.column(P::ScaleZ);
    const std::span<const double> cr = view.column(P::ColorR), cg = view.column(P::ColorG), cb = view.column(P::ColorB),
                                  ca = view.column(P::ColorA);

    // Rounds up: 70 particles at size 32 give 101 / 32 = 3 groups, holding 32, 32 and 6. The
    // system's constructor refuses a batch size below 1.
    const std::size_t groups = (alive + size - 1) / size;
    auto arrays = std::make_shared<std::vector<QIRNO_RealArray>>();
    arrays->reserve(groups);
    for (std::size_t g = 0; g < groups; ++g) {
        // Each array has the full batch length; in that example the last one keeps 26 records of
        // zeros after its 6 particles.
        auto data = std::make_shared<std::vector<double>>(size * record_length, 0.0);
        const std::size_t first = g * size, end = std::min(alive, first + size);
        double* out = data->data();
        for (std::size_t k = first; k < end; ++k, out += record_length) {
            const std::size_t i = order[k];
            out[0] = px[i];
            out[1] = py[i];
            out[2] = pz[i];
            // Slots 3 and 11 are skipped and stay 0, which starts rotation, scale and colour at
            // multiples of four.
            out[4] = rx[i];
            out[5] = ry[i];
            out[6] = rz[i];
            out[7] = rw[i];
            out[8] = sx[i];
            out[9] = sy[i];
            out[10] = sz[i];
            // The grid holds colour channels as 0 to 255, so 51 becomes 0.2; alpha is already 0 to
            // 1 and is copied unchanged.
            out[12] = cr[i] / 255.0;
            out[13] = cg[i] / 255.0;
            out[14] = cb[i] / 255.0;
            out[15] = ca[i];
        }
        arrays->push_back(std::move(data));
    }
    drawMethod(material, std::move(arrays));
}

QIRNO_ParticleEmitter& QIRNO_ParticleEmitter::submit(std::shared_ptr<QIRNO_Material> material) {
    // _draw has checked the batch for null before it calls this, and calls it before returning.
    _draw([this](const std::shared_ptr<QIRNO_Material>& m,
                 QIRNO_RealArrayList data) { System->dynamic_batch()->submit(m, std::move(data)); },
          std::move(material));
    return *this;
}

QIRNO_ParticleEmitter& QIRNO_ParticleEmitter::render(std::shared_ptr<QIRNO_Material> material) {
    _draw([this](const std::shared_ptr<QIRNO_Material>& m,
                 QIRNO_RealArrayList data) { System->dynamic_batch()->render(m, std::move(data)); },
          std::move(material));
    return *this;
}
