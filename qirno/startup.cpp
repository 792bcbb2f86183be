#include "qirno/startup.hpp"

#include "qirno/core/core_startup.hpp"
#include "qirno/core/core_state.hpp"
#include "qirno/importers/importers_startup.hpp"
#include "qirno/model/model_startup.hpp"
#include "qirno/resources/resources_startup.hpp"
#include "qirno/animation/animation_startup.hpp"

void qirno_startup() {
    if (qirno::detail::core_state().qirnoStarted)
        return;
    qirno::detail::core_startup();
    qirno::detail::resources_startup();
    qirno::detail::model_startup();
    qirno::detail::animation_startup();
    qirno::detail::importers_startup();
    qirno::detail::core_state().qirnoStarted = true;
}

void qirno_shutdown() {
    qirno::detail::importers_shutdown();
    qirno::detail::animation_shutdown();
    qirno::detail::model_shutdown();
    qirno::detail::resources_shutdown();
    qirno::detail::core_shutdown();
}
