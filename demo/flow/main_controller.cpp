#include "demo/flow/main_controller.hpp"

namespace demo {

void OMain::on_create() {}
void OMain::on_step() {}
void OMain::on_end_step() {}
void OMain::on_draw() {}
void OMain::on_draw_post() {}
void OMain::on_draw_gui() {}
void OMain::on_async_save_load(gm::DsMap) {}
void OMain::on_async_image_loaded(gm::DsMap) {}
void OMain::on_clean_up() {}
void OMain::spawn_wave_() {}
void OMain::draw_hud_() {}

} // namespace demo
