/*
 * Checks the description of a particle effect and manages the dynamic batch that draws it. The
 * constructor validates the model and both counts before building and freezing the batch, and
 * destroy gives the batch up, leaving a null pointer that marks the system as destroyed.
 */
#include "qirno/particles/particle_system.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/particles/particle_messages.hpp"
#include "qirno/render/dynamic_batch.hpp"

#include <cmath>
#include <string>

namespace {

// Counts are truncated toward zero; one below 1 (NaN included) or past `max`
// is refused.
std::int64_t whole_count(double value, double max, const char* what) {
    const double t = std::trunc(value);
    // Written as a negated test because NaN fails every comparison and so is refused here. With a
    // max of 32, 32.9 truncates to 32 and passes, while 0.9 becomes 0 and throws.
    if (!(t >= 1.0) || t > max)
        throw QIRNO_Exception(std::string("QIRNO_ParticleSystem: ") + what + " " +
                              qirno::detail::particle_real_text(value) + " is not a whole number from 1 to " +
                              std::to_string(static_cast<std::int64_t>(max)));
    // The range check must come first, since converting a double that does not fit the integer
    // type is undefined behaviour.
    return static_cast<std::int64_t>(t);
}

} // namespace

QIRNO_ParticleSystem::QIRNO_ParticleSystem(std::shared_ptr<QIRNO_Model> model, std::shared_ptr<QIRNO_Material> material,
                                           double particleCount, double batchSize) {
    inherit_(ClassRecord_);
    if (model == nullptr)
        throw QIRNO_Exception("QIRNO_ParticleSystem: no model given");
    const std::int64_t count = whole_count(particleCount, static_cast<double>(MaxParticleCount), "particle count");
    const std::int64_t size = whole_count(batchSize, MaxBatchSize, "batch size");
    Material = std::move(material);
    ParticleCount = count;
    // 16 reals per particle: position, rotation, scale and colour
    dynamicBatch_ = std::make_shared<QIRNO_DynamicBatch>(std::move(model), static_cast<double>(size), 16.0);
    dynamicBatch_->freeze();
}

QIRNO_ParticleSystem&
QIRNO_ParticleSystem::add_modules(std::initializer_list<std::shared_ptr<QIRNO_ParticleModule>> modules) {
    Modules.insert(Modules.end(), modules.begin(), modules.end());
    return *this;
}

void QIRNO_ParticleSystem::destroy() {
    // The null batch doubles as the destroyed flag, so the base clean-up is not repeated either.
    if (dynamicBatch_ == nullptr)
        return;
    QIRNO_Class::destroy();
    dynamicBatch_->destroy();
    dynamicBatch_ = nullptr;
}
