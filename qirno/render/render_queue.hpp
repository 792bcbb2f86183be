#pragma once

#include "qirno/core/class.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A named, prioritised render queue. It stands in the program-wide queue list
// (ascending Priority, so a lower priority replays earlier) from its
// construction until destroy. Materials hold one and record their draws into
// it; the commands and their replay come with the rest of the render
// subsystem. Made through qirno_render_queue_create, as the list holds it.
class QIRNO_RenderQueue : public QIRNO_Class {
public:
    static constexpr const char* ClassName_ = "QIRNO_RenderQueue";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};

    // Use qirno_render_queue_create, which also enters the queue in the list.
    QIRNO_RenderQueue(std::optional<std::string> name, double priority);

    // "RenderQueue" followed by the construction count when no name is given;
    // names need not be unique.
    std::string Name;
    // Lower replays first. Whole numbers up to 2^53 stay exact, so the sky's
    // -4294967295 and the terrain's -4294967294 keep their order.
    double Priority = 0.0;

    // Stores the priority and re-sorts the queue list. Returns this queue.
    QIRNO_RenderQueue& set_priority(double priority);
    // Leaves the queue list (once; a second call changes nothing).
    void destroy() override;

    // Counts constructions, for default names; never reset while the
    // library runs.
    static double IdNext();
};

// A new queue, entered in the queue list (re-sorted).
std::shared_ptr<QIRNO_RenderQueue> qirno_render_queue_create(std::optional<std::string> name = std::nullopt,
                                                             double priority = 0.0);
// Every live queue, ascending by Priority (the list itself).
const std::vector<std::shared_ptr<QIRNO_RenderQueue>>& qirno_render_queues_get();
// The queue "Default" (priority 0), made on the first call.
const std::shared_ptr<QIRNO_RenderQueue>& qirno_render_queue_get_default();
