#include "qirno/renderers/post_processor.hpp"

#include "qirno/shaders/sprite_assets.hpp"

QIRNO_PostProcessor::QIRNO_PostProcessor() {
    inherit_(ClassRecord_);
    ColorGradingLUT = gm::sprite_get_texture(qirno::detail::qirno_sprite_asset(7), 0);
}

QIRNO_PostProcessor& QIRNO_PostProcessor::draw(gm::Surface, double, double) { return *this; }

void QIRNO_PostProcessor::destroy() {
    QIRNO_Class::destroy();
    if (gm::surface_exists(surPostProcess_))
        gm::surface_free(surPostProcess_);
}
