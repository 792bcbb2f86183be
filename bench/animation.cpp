// One animation update of a 128-node skeleton (the clock, sampling a frame,
// the depth-first pose walk and the skinning transforms) through the
// library's player, side by side with a plain reference written with glm's
// dual quaternions that does the same work over the same node tree and
// frames: the same walk with a stack, world = parent x local and skin =
// world x offset for every node. At the end a line gives both times per
// node and their ratio (qirno / glm, below 1 is faster) against the goals:
// a ratio of at most 1.0 and at most 50 ns per node.

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/dual_quaternion.hpp>

#include "qirno/animation/animation.hpp"
#include "qirno/animation/animation_player.hpp"
#include "qirno/math/dual_quaternion.hpp"
#include "qirno/model/model.hpp"
#include "qirno/model/node.hpp"

#include "bench/support/median_reporter.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t node_count = 128;
constexpr std::size_t frame_count = 60;
constexpr double tps = 30;
constexpr double frame_microseconds = 1e6 / 60;

using GlmDual = glm::tdualquat<double>;

// A skeleton shaped like a character's: a spine chain of 16 with four limbs
// hanging from it, every limb a chain; all nodes bones.
std::vector<int> parents() {
    std::vector<int> parent(node_count);
    parent[0] = -1;
    for (std::size_t i = 1; i < 16; ++i) parent[i] = static_cast<int>(i - 1);
    for (std::size_t i = 16; i < node_count; ++i) {
        const std::size_t limb = (i - 16) % 4;
        parent[i] = i < 20 ? static_cast<int>(4 + limb * 3) : static_cast<int>(i - 4);
    }
    return parent;
}

struct Scene {
    std::shared_ptr<QIRNO_Model> model = std::make_shared<QIRNO_Model>();
    std::shared_ptr<QIRNO_Animation> animation = std::make_shared<QIRNO_Animation>();
    std::vector<std::shared_ptr<QIRNO_Node>> nodes;
    // the same frames and offsets for the reference
    std::vector<std::vector<GlmDual>> glmFrames;
    std::vector<GlmDual> glmOffsets;
};

glm::dquat to_glm(const QIRNO_Quaternion& q) { return glm::dquat(q.W, q.X, q.Y, q.Z); }

const Scene& scene() {
    static const Scene s = [] {
        Scene s;
        const auto parent = parents();
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> d(-1, 1);
        for (std::size_t i = 0; i < node_count; ++i) {
            auto node = std::make_shared<QIRNO_Node>(s.model);
            node->Index = static_cast<double>(i);
            node->IsBone = true;
            if (parent[i] >= 0)
                s.nodes[static_cast<std::size_t>(parent[i])]->add_child(node);
            s.nodes.push_back(node);
        }
        s.model->RootNode = s.nodes[0];
        s.model->NodeCount = node_count;
        s.model->BoneCount = node_count;
        auto random_dq = [&] {
            QIRNO_Quaternion q(d(rng), d(rng), d(rng), d(rng));
            return QIRNO_DualQuaternion().FromTranslationRotation(QIRNO_Vec3(d(rng), d(rng), d(rng)), q.Normalize());
        };
        for (std::size_t i = 0; i < node_count; ++i) {
            const auto offset = random_dq();
            offset.ToArray(s.model->offset_array(), double(i * 8));
            s.glmOffsets.emplace_back(to_glm(offset.Real), to_glm(offset.Dual));
        }
        s.model->IsLoaded = true;

        s.animation->set_spaces(QIRNO_FRAMES_PARENT);
        s.animation->Duration = frame_count;
        s.animation->TicsPerSecond = tps;
        s.animation->set_model_counts(node_count, node_count);
        for (std::size_t f = 0; f < frame_count; ++f) {
            auto frame = std::make_shared<QIRNO_AnimationFrame>(node_count * 8);
            std::vector<GlmDual> glmFrame;
            for (std::size_t i = 0; i < node_count; ++i) {
                const auto dq = random_dq();
                dq.ToArray(*frame, double(i * 8));
                glmFrame.emplace_back(to_glm(dq.Real), to_glm(dq.Dual));
            }
            s.animation->frames(QIRNO_FRAMES_PARENT)->push_back(std::move(frame));
            s.glmFrames.push_back(std::move(glmFrame));
        }
        s.animation->IsLoaded = true;
        return s;
    }();
    return s;
}

void update_qirno(benchmark::State& state) {
    const Scene& s = scene();
    auto player = std::make_shared<QIRNO_AnimationPlayer>(s.model);
    player->play(s.animation, true);
    for (auto _ : state) {
        player->update(frame_microseconds);
        benchmark::DoNotOptimize(player->get_transform()->data());
        benchmark::ClobberMemory();
    }
}

// The reference: a looping clock, the frame rounded from it, and the same
// depth-first walk over the same nodes into glm dual quaternions.
void update_glm(benchmark::State& state) {
    const Scene& s = scene();
    std::vector<GlmDual> world(node_count), skin(node_count);
    std::vector<std::pair<const QIRNO_Node*, int>> stack(node_count);
    double time = 0;
    const double length = frame_count / tps;
    for (auto _ : state) {
        time += frame_microseconds * 1e-6;
        double frame = std::nearbyint(time * tps);
        if (frame >= frame_count) {
            time = std::fmod(time, length);
            frame = std::fmod(frame, double(frame_count));
        }
        const std::vector<GlmDual>& local = s.glmFrames[static_cast<std::size_t>(frame)];
        std::size_t top = 0;
        stack[top++] = {s.model->RootNode.get(), -1};
        while (top > 0) {
            const auto [node, parent] = stack[--top];
            const auto i = static_cast<std::size_t>(node->Index);
            world[i] = parent < 0 ? local[i] : world[static_cast<std::size_t>(parent)] * local[i];
            skin[i] = world[i] * s.glmOffsets[i];
            for (const auto& child : node->Children) stack[top++] = {child.get(), static_cast<int>(i)};
        }
        benchmark::DoNotOptimize(skin.data());
        benchmark::ClobberMemory();
    }
}

// Each side's median per node and the median of the repetitions' ratios.
class RatioReporter : public bench::MedianReporter {
public:
    RatioReporter() : MedianReporter(node_count, true) {}

    void Finalize() override {
        ConsoleReporter::Finalize();
        const double* ours = nanoseconds("update/qirno");
        const double* theirs = nanoseconds("update/glm");
        if (ours == nullptr || theirs == nullptr)
            return;
        const double ratio = median_ratio("update/qirno", "update/glm");
        std::printf("\n%-28s %12s %12s %8s %14s\n", "per node", "qirno ns", "glm ns", "ratio", "goal");
        std::printf("%-28s %12.2f %12.2f %8.2f %14s%s\n", "update of 128 nodes", *ours, *theirs, ratio, "<= 1.0, <= 50",
                    ratio <= 1.0 && *ours <= 50.0 ? "" : "  missed");
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("update/qirno", update_qirno);
    benchmark::RegisterBenchmark("update/glm", update_glm);
    scene();
    RatioReporter reporter;
    return bench::run_interleaved(argc, argv, reporter);
}
