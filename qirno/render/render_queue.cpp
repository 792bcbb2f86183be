#include "qirno/render/render_queue.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/core/state_slot.hpp"
#include "qirno/render/render_state.hpp"

#include <algorithm>

namespace {

void reindex_render_queues() {
    auto& queues = qirno::detail::render_state().qirnoRenderQueues;
    // plain < on the priorities: equal ones may come in any order
    std::stable_sort(queues.begin(), queues.end(),
                     [](const auto& a, const auto& b) { return a->Priority < b->Priority; });
}

// A constructor cannot know whether a shared_ptr will own its object, so it
// enters the queue as an unowned entry (an empty shared_ptr aliasing the
// queue: use_count 0). Every read of the list settles such entries: a queue
// that a shared_ptr owns by then takes that share, and one that none owns is
// dropped, so the list only ever shows queues it holds.
void settle_render_queues() {
    auto& queues = qirno::detail::render_state().qirnoRenderQueues;
    std::erase_if(queues, [](std::shared_ptr<QIRNO_RenderQueue>& queue) {
        if (queue.use_count() != 0)
            return false;
        auto owned = queue->weak_from_this().lock();
        if (owned == nullptr)
            return true;
        queue = std::move(owned);
        return false;
    });
}

} // namespace

QIRNO_RenderQueue::QIRNO_RenderQueue(std::optional<std::string> name, double priority) {
    inherit_(ClassRecord_);
    auto& idNext = qirno::detail::render_state().renderQueueIdNext;
    Name = name ? std::move(*name) : "RenderQueue" + std::to_string(static_cast<long long>(idNext));
    Priority = priority;
    idNext += 1.0;
    // last, so that the queue is complete, priority included, when it enters
    qirno::detail::render_state().qirnoRenderQueues.push_back(
        std::shared_ptr<QIRNO_RenderQueue>(std::shared_ptr<QIRNO_RenderQueue>(), this));
    reindex_render_queues();
}

QIRNO_RenderQueue::~QIRNO_RenderQueue() {
    // an entry can only remain unowned here: a held one would keep the queue
    // alive. After shutdown there is no list to leave.
    if (auto* state = qirno::detail::render_state_if_started())
        std::erase_if(state->qirnoRenderQueues, [this](const auto& queue) { return queue.get() == this; });
}

QIRNO_RenderQueue& QIRNO_RenderQueue::set_priority(double priority) {
    Priority = priority;
    reindex_render_queues();
    return *this;
}

QIRNO_RenderQueue& QIRNO_RenderQueue::record_(std::int64_t command,
                                              std::initializer_list<QIRNO_RenderValue> arguments) {
    // out of the queue list, nothing would replay or clear the record, and
    // the list would grow every frame
    if (destroyed_)
        throw QIRNO_Exception("Render queue \"" + Name + "\" was destroyed and takes no more records!");
    check_library_run_();
    // the count first, so that a skipped block can step over the record
    const QIRNO_RenderValue head[] = {QIRNO_RenderValue(command),
                                      QIRNO_RenderValue(static_cast<double>(arguments.size()))};
    commands_.insert(commands_.end(), std::begin(head), std::end(head));
    commands_.insert(commands_.end(), arguments.begin(), arguments.end());
    return *this;
}

void QIRNO_RenderQueue::check_library_run_() const { libraryStamp_.check("QIRNO_RenderQueue \"" + Name + "\""); }

void QIRNO_RenderQueue::retire_commands_() {
    if (replaying_ > 0)
        retired_.insert(retired_.end(), std::make_move_iterator(commands_.begin()),
                        std::make_move_iterator(commands_.end()));
    commands_.clear();
    ++generation_;
}

QIRNO_RenderQueue& QIRNO_RenderQueue::clear() {
    retire_commands_();
    return *this;
}

void QIRNO_RenderQueue::destroy() {
    QIRNO_Class::destroy();
    destroyed_ = true;
    retire_commands_();
    commands_.shrink_to_fit();
    auto& queues = qirno::detail::render_state().qirnoRenderQueues;
    const auto it =
        std::find_if(queues.begin(), queues.end(), [this](const auto& queue) { return queue.get() == this; });
    // the list's share may be the last one: it goes after the list is in order
    std::shared_ptr<QIRNO_RenderQueue> share;
    if (it != queues.end()) {
        share = std::move(*it);
        queues.erase(it);
    }
    reindex_render_queues();
}

double QIRNO_RenderQueue::IdNext() { return qirno::detail::render_state().renderQueueIdNext; }

std::shared_ptr<QIRNO_RenderQueue> qirno_render_queue_create(std::optional<std::string> name, double priority) {
    auto queue = std::make_shared<QIRNO_RenderQueue>(std::move(name), priority);
    settle_render_queues();
    return queue;
}

const std::vector<std::shared_ptr<QIRNO_RenderQueue>>& qirno_render_queues_get() {
    settle_render_queues();
    return qirno::detail::render_state().qirnoRenderQueues;
}

const std::shared_ptr<QIRNO_RenderQueue>& qirno_render_queue_get_default() {
    return qirno::detail::lazy_slot(qirno::detail::render_state().qirnoRenderQueueDefault,
                                    [] { return qirno_render_queue_create("Default"); });
}
