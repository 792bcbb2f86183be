#pragma once

#include "qirno/core/class.hpp"
#include "qirno/particles/particle_module.hpp"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

class QIRNO_DynamicBatch;
class QIRNO_Material;
class QIRNO_Model;

// The shared description of one particle effect: what is drawn for each
// particle (a model, through one dynamic batch built here), with which
// material, how many particle slots every emitter has, how long a cycle
// lasts, whether it repeats, whether particles are drawn back to front, and
// the behaviour modules in the order they run. It holds no particles and no
// time; any number of emitters share one system and its modules.
class QIRNO_ParticleSystem : public QIRNO_Class {
public:
    static constexpr const char* ClassName_ = "QIRNO_ParticleSystem";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};

    using ModuleList = std::vector<std::shared_ptr<QIRNO_ParticleModule>>;

    // The most particles one draw carries: the particle programs hold this
    // many records in qirno_BatchData, so a larger batch would draw the
    // records past them wrong. It also bounds the batch's geometry.
    static constexpr std::int64_t MaxBatchSize = 32;
    // The most particles an emitter holds: its grids keep 36 reals a
    // particle, so an emitter at the bound takes 1.2 GB.
    static constexpr std::int64_t MaxParticleCount = std::int64_t(1) << 22;

    // Builds and freezes the dynamic batch of `model` with `batchSize`
    // particles per draw. Both counts are truncated toward zero and must then
    // be at least 1, the batch size at most MaxBatchSize and the particle
    // count at most MaxParticleCount, and the model must be given: a
    // QIRNO_Exception names the value otherwise.
    QIRNO_ParticleSystem(std::shared_ptr<QIRNO_Model> model, std::shared_ptr<QIRNO_Material> material,
                         double particleCount, double batchSize = 32);

    // Drawn with when submit or render is given no material.
    std::shared_ptr<QIRNO_Material> Material;
    // The row count of every emitter's grids, fixed when the emitter is
    // made: an emitter never uses more rows than its grids have, whatever
    // this becomes later.
    std::int64_t ParticleCount = 0;
    // Draw the particles farthest from the camera first.
    bool Sort = false;
    // Seconds of one emission cycle.
    double Duration = 5.0;
    // Restart every emitter's cycle when it reaches Duration; such an
    // emitter never finishes.
    bool Loop = false;
    // Run in this order by every emitter; a null entry is skipped.
    ModuleList Modules;

    // Appends the modules in argument order; returns this system.
    QIRNO_ParticleSystem& add_modules(std::initializer_list<std::shared_ptr<QIRNO_ParticleModule>> modules);
    template <class... M>
    QIRNO_ParticleSystem& add_modules(std::shared_ptr<M>... modules) {
        return add_modules({std::static_pointer_cast<QIRNO_ParticleModule>(std::move(modules))...});
    }

    // The frozen batch that draws the particles; its Size is the number of
    // particles per draw and each copy reads 16 reals. Null once destroyed.
    const std::shared_ptr<QIRNO_DynamicBatch>& dynamic_batch() const { return dynamicBatch_; }

    // Runs the base clean-up, then releases the dynamic batch. A second call
    // does nothing more.
    void destroy() override;

private:
    std::shared_ptr<QIRNO_DynamicBatch> dynamicBatch_;
};
