// The demo game.
#include "demo/demo_game.hpp"

int main() {
    demo::demo_register();
    return 0;
}
