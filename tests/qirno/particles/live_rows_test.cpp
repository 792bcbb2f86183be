// The live rows every pass and the drawing touch: ParticlesAlive held to the
// rows the grid has, whatever set it or resized the grid.
#include "particles_fixture.hpp"

#include "qirno/particles/add_modules.hpp"
#include "qirno/particles/collision_modules.hpp"
#include "qirno/particles/force_modules.hpp"
#include "qirno/particles/property_time_modules.hpp"

#include <optional>

namespace qirno_test {
namespace {

using P = QIRNO_EParticle;

// Flat ground at height 0.
class Ground final : public QIRNO_ParticleTerrain {
public:
    std::optional<double> get_height(double, double) const override { return 0.0; }
    std::optional<QIRNO_Vec3> get_normal(double, double) const override { return QIRNO_Vec3(0, 0, 1); }
};

// Shrinks the emitter's grid to `rows` in its first update.
class ShrinkGrid final : public QIRNO_ParticleModule {
public:
    explicit ShrinkGrid(std::optional<double> rows) : rows_(rows) {}
    void on_update(QIRNO_ParticleEmitter& emitter, double) override {
        if (rows_)
            gm::ds_grid_resize(emitter.Particles, P::SIZE, *rows_);
        rows_.reset();
    }

private:
    std::optional<double> rows_;
};

// Records whose scale is not 0: the particles a draw carries.
std::int64_t drawn_particles(const QIRNO_ParticleEmitter& emitter) {
    std::int64_t drawn = 0;
    emitter._draw([&](const std::shared_ptr<QIRNO_Material>&, QIRNO_RealArrayList data) {
        for (const auto& array : *data)
            for (std::size_t k = 8; k < array->size(); k += 16) drawn += (*array)[k] != 0.0 ? 1 : 0;
    });
    return drawn;
}

TEST_F(ParticlesTest, EveryPassAndTheDrawingKeepToTheRowsTheGridHas) {
    struct Case {
        const char* label;
        std::optional<std::int64_t> alive; // ParticlesAlive set after four spawns
        std::optional<double> shrink;      // rows a hook leaves the grid in the first update
        std::int64_t drawn;                // particles the draw after that update carries
        std::int64_t aliveAfter;           // ParticlesAlive once the next update removed the dead
    };
    const std::vector<Case> cases = {
        {"ParticlesAlive set past the grid", 1000, std::nullopt, 4, 0},
        {"a hook shrinks the grid", std::nullopt, 2, 2, 0},
        {"a negative ParticlesAlive", -5, std::nullopt, 0, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto system = make_system(4, 100, true);
        // every pass over the live rows, the ground killing each particle
        system->add_modules(std::make_shared<ShrinkGrid>(c.shrink), std::make_shared<QIRNO_GravityModule>(),
                            std::make_shared<QIRNO_DragModule>(),
                            std::make_shared<QIRNO_AttractorModule>(nullptr, true, 10.0, 1.0),
                            std::make_shared<QIRNO_TerrainCollisionModule>(std::make_shared<Ground>()),
                            std::make_shared<QIRNO_AddRealOnCollisionModule>(P::Drag, 1.0),
                            std::make_shared<QIRNO_CollisionKillModule>(),
                            std::make_shared<QIRNO_CollisionEventModule>([](QIRNO_ParticleEmitter&, std::int64_t) {}),
                            std::make_shared<QIRNO_AddRealOverTimeModule>(P::Bounce, 1.0),
                            std::make_shared<QIRNO_MixRealOverTimeModule>(P::ColorA, 1.0, 0.5));
        QIRNO_ParticleEmitter emitter(nullptr, system);
        for (int i = 0; i < 4; ++i) {
            emitter.spawn_particle(QIRNO_Vec3(i, 0, -1));
            set_cell(emitter, P::VelocityX, i, 1);
            set_cell(emitter, P::Drag, i, 1);
        }
        if (c.alive)
            emitter.ParticlesAlive = *c.alive;

        emitter.update(0.1e6);
        EXPECT_EQ(drawn_particles(emitter), c.drawn);
        emitter.update(0.1e6);
        EXPECT_EQ(emitter.ParticlesAlive, c.aliveAfter);
        EXPECT_TRUE(emitter.spawn_particle());
    }
}

} // namespace
} // namespace qirno_test
