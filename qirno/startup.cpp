#include "qirno/startup.hpp"

#include "qirno/core/core_startup.hpp"

void qirno_startup() {
    static bool started = false;
    if (started) return;
    qirno::detail::core_startup();
    started = true;
}
