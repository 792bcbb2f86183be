#include "demo/flow/sky.hpp"

namespace demo {

void OSky::on_create() {}
void OSky::on_draw() {}
void OSky::on_clean_up() {}
void OSky::onModSkyLoaded(const QIRNO_Exception*, const QIRNO_LoadResult&) {}
void OSky::onSkyTextureLoaded(const QIRNO_Exception*, const gm::Sprite&) {}
void OSky::onIblTextureLoaded(const QIRNO_Exception*, const gm::Sprite&) {}

} // namespace demo
