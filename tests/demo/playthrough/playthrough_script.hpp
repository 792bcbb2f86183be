#pragma once

// The one game the playthrough tests play.

#include <cstdlib>

#include "playthrough_fixture.hpp"

namespace playthrough_test {

// Click into the game; turn the camera toward the placed zombie and run to
// it; punch it to death with a click every 12 frames (every other one
// lands on a chain point); look round the player at the zombie dissolving
// and back; step to the gun it drops and pick it up; turn to
// the nearer zombie of the second wave and down to it (it stands lower on the
// slope), aim and shoot it; stand until the zombies have killed the player;
// on the game-over screen click too early, then late enough to play again.
inline const char* const script = R"(# the mouse at the window's centre, where mouse look will hold it
0    -   -      160,90
3    -   left   -
4    -   -      -
5    -   -      189,90
6    W   -      -
48   -   -      -
50  -  left  -
51  -  -  -
62  -  left  -
63  -  -  -
74  -  left  -
75  -  -  -
86  -  left  -
87  -  -  -
98  -  left  -
99  -  -  -
110  -  left  -
111  -  -  -
122  -  left  -
123  -  -  -
134  -  left  -
135  -  -  -
146  -  left  -
147  -  -  -
158  -  left  -
159  -  -  -
170  -  left  -
171  -  -  -
182  -  left  -
183  -  -  -
194  -  left  -
195  -  -  -
206  -  left  -
207  -  -  -
218  -  left  -
219  -  -  -
226 - - 70,90
244 - - 250,90
270 W - -
271 - - -
300 E - -
301 - - -
390 - - 127,105
392 - right -
393 - - -
410 - left -
411 - - -
640 - left -
641 - - -
770 - left -
771 - - -
800 - left -
801 - - -
)";

inline PlaythroughRun the_run() {
    PlaythroughRun run;
    run.script = script;
    run.frames = 840;
    run.seed = 57;
    run.verbose = std::getenv("PLAYTHROUGH_VERBOSE") != nullptr;
    return run;
}

} // namespace playthrough_test
