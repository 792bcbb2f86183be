/*
 * Gives the particle tests a common ground: a library restarted around each test, systems built
 * from a few numbers, and direct access to the cells of an emitter's particle grid. A test usually
 * builds a system, adds modules, makes an emitter from it and then compares cells or the log.
 * LogModule serves the tests of hook order, since several of them can append to one log.
 */
#pragma once

#include "engine/core/ds_grid_view.hpp"
#include "engine/game/random.hpp"
#include "qirno/particles/particle_defaults.hpp"
#include "qirno/particles/particle_emitter.hpp"
#include "qirno/particles/particle_module.hpp"
#include "qirno/particles/particle_system.hpp"
#include "qirno/startup.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qirno_test {

// Every test starts from a freshly started library and a fixed seed.
class ParticlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Shutting down first clears what earlier code in the process left behind. It often
        // follows the shutdown of the previous TearDown directly, so qirno_shutdown has to accept
        // a second call.
        qirno_shutdown();
        qirno_startup();
        gm::random_set_seed(1234);
    }
    void TearDown() override { qirno_shutdown(); }

    // A system of the quad model with `count` slots.
    static std::shared_ptr<QIRNO_ParticleSystem> make_system(double count, double duration = 5, bool loop = false) {
        auto system = std::make_shared<QIRNO_ParticleSystem>(qirno::detail::qirno_model_particle(), nullptr, count);
        // Duration is in seconds, unlike the microseconds that update takes.
        system->Duration = duration;
        system->Loop = loop;
        return system;
    }

    static double cell(const QIRNO_ParticleEmitter& e, int column, std::int64_t row) {
        return gm::ds_grid_real_view(e.Particles).at(column, row);
    }
    static void set_cell(const QIRNO_ParticleEmitter& e, int column, std::int64_t row, double value) {
        // The cell is written through the grid that the emitter refers to, so a const emitter is
        // enough here.
        gm::ds_grid_real_view(e.Particles).at(column, row) = value;
    }
    // Every cell of a row.
    static std::vector<double> row_of(const QIRNO_ParticleEmitter& e, std::int64_t row) {
        std::vector<double> out;
        for (int c = 0; c < QIRNO_EParticle::SIZE; ++c) out.push_back(cell(e, c, row));
        return out;
    }
};

// Writes every hook call it gets into a shared log as "<name>.<hook>".
class LogModule : public QIRNO_ParticleModule {
public:
    LogModule(std::string name, std::shared_ptr<std::vector<std::string>> log)
        : name_(std::move(name)), log_(std::move(log)) {}

    void on_start(QIRNO_ParticleEmitter&) override { log_->push_back(name_ + ".on_start"); }
    void on_update(QIRNO_ParticleEmitter&, double deltaTime) override {
        // The cast drops any fraction, so 4.9e6 is logged as 4900000. The delta must be finite and
        // fit a long long, since C++ leaves the conversion undefined otherwise.
        log_->push_back(name_ + ".on_update(" + std::to_string(static_cast<long long>(deltaTime)) + ")");
    }
    void on_finish(QIRNO_ParticleEmitter&) override { log_->push_back(name_ + ".on_finish"); }
    void on_particle_start(QIRNO_ParticleEmitter&, std::int64_t row) override {
        log_->push_back(name_ + ".on_particle_start(" + std::to_string(row) + ")");
    }
    void on_particle_finish(QIRNO_ParticleEmitter&, std::int64_t row) override {
        log_->push_back(name_ + ".on_particle_finish(" + std::to_string(row) + ")");
    }

private:
    std::string name_;
    // Shared with the test and with other modules, so entries from all of them stand in call
    // order.
    std::shared_ptr<std::vector<std::string>> log_;
};

} // namespace qirno_test
