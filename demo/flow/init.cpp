#include "demo/flow/init.hpp"

#include "demo/shared/game_globals.hpp"
#include "demo/shared/rooms.hpp"
#include "demo/shared/run_objects.hpp"
#include "qirno.hpp"

namespace demo {

// An object of the room placed before this one may have made some of it
// already: what it made is kept, so that nothing it waits on is lost.
void OInit::on_create() {
    gm::randomize();
    global().day = gm::choose(true, false);
    run_depth_pass_prepare();
    run_resource_manager();
    run_terrain();
    gm::room_goto(room_demo);
}

} // namespace demo
