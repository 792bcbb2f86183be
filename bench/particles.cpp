// One emitter of 100,000 live particles under gravity, drag, a colour and a
// scale over time and a collision kill, per update, against a hand-written
// structure-of-arrays loop doing the same arithmetic on the same columns
// (goal: at most 1.2 times); and drawing those 100,000 particles through the
// system's dynamic batch against GL instancing of the same quads with the
// same 16 reals per particle packed and uploaded each frame (goal: at most
// 1.0 times).
//
// Each iteration times one update or one frame's draw, both sides doing all
// their work inside the clock: the updates in the thread's CPU time, the
// draws from their first call to the end of a glFinish. The repetitions run
// interleaved (bench/support/median_reporter.hpp); the table at the end
// gives nanoseconds a particle and the median of the repetitions' ratios.
#include "qirno.hpp"

#include "engine/gm.hpp"
#include "engine/gpu/backend/gl_device.hpp"
#include "engine/gpu/graphics_state.hpp"

#include "bench/support/headless_gpu.hpp"
#include "bench/support/median_reporter.hpp"
#include "bench/support/side_by_side.hpp"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

using P = QIRNO_EParticle;
// The batched shader takes 32 particles a draw, so this count makes 100,000 / 32 = 3,125 full
// draws with no partial one; the label of the draw row in Finalize repeats those numbers.
constexpr int particle_count = 100000;
constexpr double delta_time = 1e6 / 60.0;
constexpr double update_goal = 1.2;
constexpr double draw_goal = 1.0;

// The value means something only as a difference of two readings on the same thread. Time spent
// waiting or on another thread is not in it.
double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The peer: the columns the update touches, as plain arrays, and the same
// steps in the same order.
struct Columns {
    // Indexed by the same P constants as the emitter's grid, so column k here and column k there
    // can be compared directly.
    std::vector<double> c[P::SIZE];
    std::int64_t alive = 0;

    // Copies whole columns, so the emitter may be destroyed as soon as this returns.
    explicit Columns(const QIRNO_ParticleEmitter& e) {
        const gm::RealGridView v = gm::ds_grid_real_view(e.Particles);
        for (int k = 0; k < P::SIZE; ++k) {
            const auto col = v.column(k);
            c[k].assign(col.begin(), col.end());
        }
        alive = e.ParticlesAlive;
    }

    // One step of velocity Verlet: move by the old velocity and old acceleration, sum the new
    // acceleration, then change the velocity by the mean of both. Order and grouping of the
    // operations must stay as they are, since check_same_arithmetic compares bits and a regrouped
    // sum can round differently.
    void update(double dt) {
        // The scan that follows aborts on a health of 0.00001 or less, and on NaN too because the
        // comparison is negated. This loop has no step that removes a row, so it relies on all n
        // rows staying alive.
        const std::size_t n = static_cast<std::size_t>(alive);
        // removal scan (nothing dies here, as on our side)
        for (std::size_t i = 0; i < n; ++i)
            if (!(c[P::HealthLeft][i] - 0.0 > 0.00001))
                std::abort();
        // For a 60 Hz frame s is about 0.016667 seconds, h 0.008333 and h2 0.0001389, the half of
        // s squared that goes with the acceleration in the position step.
        const double s = dt * 0.000001, h = s * 0.5, h2 = s * s * 0.5;
        double* pos[3] = {c[P::PositionX].data(), c[P::PositionY].data(), c[P::PositionZ].data()};
        double* vel[3] = {c[P::VelocityX].data(), c[P::VelocityY].data(), c[P::VelocityZ].data()};
        double* acc[3] = {c[P::AccelerationX].data(), c[P::AccelerationY].data(), c[P::AccelerationZ].data()};
        double* prev[3] = {c[P::AccelerationPrevX].data(), c[P::AccelerationPrevY].data(),
                           c[P::AccelerationPrevZ].data()};
        double* collided = c[P::HasCollided].data();
        double* age = c[P::TimeAlive].data();
        for (std::size_t i = 0; i < n; ++i) {
            // Cleared on each update, so the kill step further down finds 0 and leaves the health
            // as it was.
            collided[i] = 0;
            age[i] += s;
        }
        for (int k = 0; k < 3; ++k)
            for (std::size_t i = 0; i < n; ++i) {
                // Position needs the velocity and acceleration of the previous update, so this
                // runs before either changes. The two additions stay separate because adding one
                // combined term could round to other bits.
                pos[k][i] += vel[k][i] * s;
                pos[k][i] += prev[k][i] * h2;
                // The forces below add onto this column, so it has to start from zero or last
                // update's sum would be counted again.
                acc[k][i] = 0;
            }
        // gravity, drag, colour, scale, kill
        const double g[3] = {0, 0, -9.8};
        for (int k = 0; k < 3; ++k)
            for (std::size_t i = 0; i < n; ++i) acc[k][i] += g[k];
        const double* mass = c[P::Mass].data();
        const double* drag = c[P::Drag].data();
        for (std::size_t i = 0; i < n; ++i) {
            // A mass near zero skips drag, which would otherwise divide by it.
            if (std::fabs(mass[i]) <= 0.00001)
                continue;
            const double dh = drag[i] * 0.5;
            // Multiplying v by its absolute value keeps the sign, so drag opposes the motion in
            // both directions. With drag 0.1, mass 1 and v = 2, the acceleration changes by -0.05
            // * 2 * 2 = -0.2; with v = -2 it changes by +0.2.
            for (int k = 0; k < 3; ++k) acc[k][i] = acc[k][i] - dh * vel[k][i] * std::fabs(vel[k][i]) / mass[i];
        }
        const double factor = s / 1.0;
        // The rates are those make_system gives its colour module, per second: red changes by -50
        // * 0.016667, about -0.83, in one update. A change to either place must be made in both.
        const double colour[4] = {-50 * factor, -20 * factor, 10 * factor, -0.2 * factor};
        // Counts on the four colour columns following ColorR in order, as the scale loop does on
        // the three from ScaleX.
        for (int k = 0; k < 4; ++k)
            for (std::size_t i = 0; i < n; ++i) c[P::ColorR + k][i] += colour[k];
        for (int k = 0; k < 3; ++k)
            for (std::size_t i = 0; i < n; ++i) c[P::ScaleX + k][i] += 0.5 * factor;
        double* health = c[P::HealthLeft].data();
        // A flag of 1 takes away the whole health and a flag of 0 takes away nothing, so the kill
        // needs no branch.
        for (std::size_t i = 0; i < n; ++i) health[i] += -health[i] * collided[i];
        for (int k = 0; k < 3; ++k)
            for (std::size_t i = 0; i < n; ++i) {
                // h is half the step, so this applies the mean of the old and new acceleration.
                // With gravity alone and a previous acceleration of 0, z velocity first changes by
                // -9.8 * 0.008333 = -0.082, and by -0.163 on the next update.
                vel[k][i] += (prev[k][i] + acc[k][i]) * h;
                // Must follow the velocity line, which still reads the old value.
                prev[k][i] = acc[k][i];
            }
    }
};

// The modules are added in the order in which Columns::update does its steps. The material may be
// null where the particles are updated but not drawn.
std::shared_ptr<QIRNO_ParticleSystem> make_system(std::shared_ptr<QIRNO_Material> material) {
    auto system =
        std::make_shared<QIRNO_ParticleSystem>(qirno::detail::qirno_model_particle(), material, particle_count);
    system->Loop = true;
    system->add_modules(
        std::make_shared<QIRNO_GravityModule>(), std::make_shared<QIRNO_DragModule>(),
        std::make_shared<QIRNO_AddVec4OverTimeModule>(P::ColorR, std::make_shared<QIRNO_Vec4>(-50, -20, 10, -0.2)),
        std::make_shared<QIRNO_AddVec3OverTimeModule>(P::ScaleX, std::make_shared<QIRNO_Vec3>(0.5)),
        std::make_shared<QIRNO_CollisionKillModule>());
    return system;
}

// Callers destroy the emitter before its system.
std::shared_ptr<QIRNO_ParticleEmitter> fill(const std::shared_ptr<QIRNO_ParticleSystem>& system) {
    auto emitter = std::make_shared<QIRNO_ParticleEmitter>(std::make_shared<QIRNO_Vec3>(), system);
    // The fixed seed restarts the random sequence, so each call gives the same particles and both
    // sides of a comparison start alike.
    gm::random_set_seed(3);
    for (int i = 0; i < particle_count; ++i)
        emitter->spawn_particle(QIRNO_Vec3(gm::random_range(-1, 1), gm::random_range(-1, 1), 0.5));
    // The values are written straight into the emitter's columns, row i for particle i. Varied
    // velocities and a nonzero drag give the drag step real numbers to work on.
    gm::RealGridView v = gm::ds_grid_real_view(emitter->Particles);
    for (int i = 0; i < particle_count; ++i) {
        v.at(P::VelocityX, i) = gm::random_range(-1, 1);
        v.at(P::VelocityZ, i) = gm::random_range(0, 3);
        v.at(P::Drag, i) = 0.1;
        v.at(P::ScaleX, i) = v.at(P::ScaleY, i) = v.at(P::ScaleZ, i) = 0.01;
    }
    return emitter;
}

// Both sides from the same start, three updates each: every cell the same
// bits, or the peer does other arithmetic and the benchmark stops.
void check_same_arithmetic() {
    auto system = make_system(nullptr);
    auto emitter = fill(system);
    Columns columns(*emitter);
    for (int u = 0; u < 3; ++u) {
        emitter->update(delta_time);
        columns.update(delta_time);
    }
    const gm::RealGridView v = gm::ds_grid_real_view(emitter->Particles);
    // Goes over all P::SIZE columns, including those the peer leaves alone, so a column changed by
    // the emitter alone is caught as well.
    for (int k = 0; k < P::SIZE; ++k)
        if (std::memcmp(v.column(k).data(), columns.c[k].data(), sizeof(double) * particle_count) != 0) {
            std::fprintf(stderr, "the peer's column %d differs from the emitter's after three updates\n", k);
            std::exit(1);
        }
    std::printf("check: both sides hold the same bits in every cell after three updates\n");
    emitter->destroy();
    system->destroy();
}

// Building and destroying the emitter stay outside the clock. The particles are not reset between
// iterations, so each update continues from the one before.
void update_emitter(benchmark::State& state) {
    auto system = make_system(nullptr);
    auto emitter = fill(system);
    for (auto _ : state) {
        const double start = thread_seconds();
        emitter->update(delta_time);
        state.SetIterationTime(thread_seconds() - start);
    }
    emitter->destroy();
    system->destroy();
}

void update_soa_loop(benchmark::State& state) {
    auto system = make_system(nullptr);
    auto emitter = fill(system);
    // The copy has to be made before the two destroy calls; after it the loop needs nothing from
    // the emitter.
    Columns columns(*emitter);
    emitter->destroy();
    system->destroy();
    for (auto _ : state) {
        const double start = thread_seconds();
        columns.update(delta_time);
        // Makes the compiler treat the columns as read here, so their stores can't be dropped or
        // moved past the second clock reading.
        benchmark::ClobberMemory();
        state.SetIterationTime(thread_seconds() - start);
    }
}

// The array of 128 vectors holds four per particle, hence 32 particles: position, rotation
// quaternion, scale and colour. in_TextureCoord1 carries the particle's place in the batch, and
// adding 0.5 before truncating absorbs float error: 6.9999 becomes 7, so its data starts at vector
// 28.
constexpr const char* batched_vertex = R"(#version 450 core
in vec3 in_Position;
in vec2 in_TextureCoord0;
in float in_TextureCoord1;
uniform mat4 gm_Matrices[5];
uniform vec4 qirno_BatchData[128];
out vec4 v_Colour;
vec3 rotate(vec4 q, vec3 v) { return v + 2.0 * cross(q.xyz, cross(q.xyz, v) + q.w * v); }
void main() {
    int r = int(in_TextureCoord1 + 0.5) * 4;
    vec3 p = rotate(qirno_BatchData[r + 1], in_Position * qirno_BatchData[r + 2].xyz) + qirno_BatchData[r].xyz;
    v_Colour = qirno_BatchData[r + 3];
    gl_Position = gm_Matrices[4] * vec4(p, 1.0);
}
)";

// Does the same vertex arithmetic as the batched shader but takes the four vectors as attributes.
// Locations 0 and 5 to 8 must match the vertex array set up in DrawScene.
constexpr const char* instanced_vertex = R"(#version 450 core
layout(location = 0) in vec3 in_Position;
layout(location = 5) in vec4 i_Position;
layout(location = 6) in vec4 i_Rotation;
layout(location = 7) in vec4 i_Scale;
layout(location = 8) in vec4 i_Colour;
uniform mat4 gm_Matrices[5];
out vec4 v_Colour;
vec3 rotate(vec4 q, vec3 v) { return v + 2.0 * cross(q.xyz, cross(q.xyz, v) + q.w * v); }
void main() {
    vec3 p = rotate(i_Rotation, in_Position * i_Scale.xyz) + i_Position.xyz;
    v_Colour = i_Colour;
    gl_Position = gm_Matrices[4] * vec4(p, 1.0);
}
)";

constexpr const char* fragment = R"(#version 450 core
in vec4 v_Colour;
out vec4 o;
void main() { o = v_Colour; }
)";

// What both draw sides share: the particles, the target, and the peer's
// buffers and program, made once for every repetition.
struct DrawScene {
    // The constructor makes GL objects and the destructor deletes them, so a scene must live
    // between the GPU's start and its shutdown.
    std::shared_ptr<QIRNO_ParticleMaterial> material;
    std::shared_ptr<QIRNO_ParticleSystem> system;
    std::shared_ptr<QIRNO_ParticleEmitter> emitter;
    gm::Surface surface;
    // buffers[0] holds the quad's vertices and buffers[1] the per-particle records.
    GLuint buffers[2] = {0, 0}, vao = 0, program = 0;
    GLint matrices = -1;
    float identity[80] = {};
    // Allocated once, 1.6 million floats or 6.4 MB, so the timed packing pays for no allocation.
    std::vector<float> records = std::vector<float>(static_cast<std::size_t>(particle_count) * 16);

    DrawScene() {
        const gm::Shader batchedProgram =
            gm::detail::shader_add_from_source(993, "particles", batched_vertex, fragment);
        const gm::Shader instancedProgram =
            gm::detail::shader_add_from_source(994, "instanced particles", instanced_vertex, fragment);
        auto shader =
            std::make_shared<QIRNO_BaseShader>(batchedProgram, *qirno::detail::qirno_vformat_particle_batched());
        material = std::make_shared<QIRNO_ParticleMaterial>(shader);
        surface = gm::surface_create(64, 64);
        // The target stays set until the destructor resets it, so both draw benchmarks render into
        // this surface.
        gm::surface_set_target(surface);
        gm::detail::reset_current_matrices();
        system = make_system(material);
        emitter = fill(system);

        // the peer's quad: the particle model's own six vertices
        const auto bytes =
            gm::detail::vertex_buffer_bytes(qirno::detail::qirno_model_particle()->Meshes[0]->VertexBuffer);
        // Three floats of position and two of texture coordinates, 12 + 8 bytes. The instanced
        // shader reads just the position, but the stride must still step over the rest.
        const GLsizei stride = 20; // position and texture coordinates
        glCreateBuffers(2, buffers);
        glNamedBufferData(buffers[0], static_cast<GLsizeiptr>(bytes.size()), bytes.data(), GL_STATIC_DRAW);
        // Reserves 64 bytes, 16 floats, per particle without filling them; draw_instanced uploads
        // the contents before each draw.
        glNamedBufferData(buffers[1], static_cast<GLsizeiptr>(particle_count) * 64, nullptr, GL_DYNAMIC_DRAW);
        glCreateVertexArrays(1, &vao);
        glVertexArrayAttribFormat(vao, 0, 3, GL_FLOAT, GL_FALSE, 0);
        glVertexArrayAttribBinding(vao, 0, 0);
        glEnableVertexArrayAttrib(vao, 0);
        glVertexArrayVertexBuffer(vao, 0, buffers[0], 0, stride);
        for (GLuint k = 0; k < 4; ++k) {
            // The four vectors lie at byte offsets 0, 16, 32 and 48 of a particle's record, in the
            // order of the shader's inputs.
            glVertexArrayAttribFormat(vao, 5 + k, 4, GL_FLOAT, GL_FALSE, 16 * k);
            glVertexArrayAttribBinding(vao, 5 + k, 1);
            glEnableVertexArrayAttrib(vao, 5 + k);
        }
        glVertexArrayVertexBuffer(vao, 1, buffers[1], 0, 64);
        // Advances the record once per instance. With a divisor of 0 the six vertices of a quad
        // would each read a different particle's record.
        glVertexArrayBindingDivisor(vao, 1, 1);
        program = gm::detail::shader_gl_program(instancedProgram);
        matrices = glGetUniformLocation(program, "gm_Matrices");
        // The diagonal of a 4 by 4 matrix lies at elements 0, 5, 10 and 15; for the last matrix,
        // the one the shader uses, that is 64, 69, 74 and 79.
        for (int m = 0; m < 5; ++m)
            for (int d = 0; d < 4; ++d) identity[m * 16 + d * 5] = 1.0f;
    }

    // the same packing from the same columns, then one upload and draw
    void draw_instanced() {
        const gm::RealGridView v = gm::ds_grid_real_view(emitter->Particles);
        // The position of a column in this list is its float's place in the record. -1 pads the
        // fourth component of position and scale, which the shader doesn't read.
        const int columns[16] = {P::PositionX, P::PositionY, P::PositionZ, -1,        P::RotationX, P::RotationY,
                                 P::RotationZ, P::RotationW, P::ScaleX,    P::ScaleY, P::ScaleZ,    -1,
                                 P::ColorR,    P::ColorG,    P::ColorB,    P::ColorA};
        for (int k = 0; k < 16; ++k) {
            // Each pass reads one column and writes every sixteenth float: ScaleX has k = 8, so
            // for particle 2 it lands at 2 * 16 + 8 = 40.
            float* out = records.data() + k;
            if (columns[k] < 0) {
                for (int i = 0; i < particle_count; ++i) out[i * 16] = 0.0f;
                continue;
            }
            const auto col = v.column(columns[k]);
            // Red, green and blue are brought from a range of 0 to 255 down to 0 to 1; alpha, k =
            // 15, is passed on unscaled.
            const double scale = k >= 12 && k < 15 ? 1.0 / 255.0 : 1.0;
            for (int i = 0; i < particle_count; ++i) out[i * 16] = static_cast<float>(col[i] * scale);
        }
        glNamedBufferSubData(buffers[1], 0, static_cast<GLsizeiptr>(records.size() * 4), records.data());
        // These calls go to GL directly, past the engine's own record of the bound state, which is
        // why draw_instancing invalidates that record afterwards.
        glUseProgram(program);
        glUniformMatrix4fv(matrices, 5, GL_FALSE, identity);
        glBindVertexArray(vao);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, particle_count);
    }

    ~DrawScene() {
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(2, buffers);
        emitter->destroy();
        system->destroy();
        material->destroy();
        // The surface stops being the target before it is freed.
        gm::surface_reset_target();
        gm::surface_free(surface);
    }
};

// At namespace scope so that the captureless lambdas below can reach it, and a pointer so that
// main decides when the scene is made and deleted.
DrawScene* draw_scene = nullptr;

void draw_batch(benchmark::State& state) {
    for (auto _ : state) {
        state.SetIterationTime(bench::gl_seconds([] { draw_scene->emitter->submit(); }));
        // Runs after the iteration's time is taken, so the reset doesn't count towards the draw.
        qirno_material_reset();
    }
}

void draw_instancing(benchmark::State& state) {
    for (auto _ : state) {
        state.SetIterationTime(bench::gl_seconds([] { draw_scene->draw_instanced(); }));
        // Without this the cache could take the program and vertex array it last bound for still
        // current and skip a needed bind. It is outside the clock, so the peer isn't charged for
        // it.
        gm::detail::gl_device_if_started()->cache().invalidate();
        gm::shader_reset();
    }
}

class RatioReporter : public bench::MedianReporter {
public:
    // Dividing by the particle count turns an iteration's time into nanoseconds a particle: 1 ms
    // becomes 10 ns.
    RatioReporter() : MedianReporter(particle_count) {}

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-44s %10s %10s %8s %6s\n", "ns a particle (median)", "ours", "peer", "ratio", "goal");
        // These names must match the ones registered in main, or the row is left out.
        row("update: emitter / plain SoA loop", "update/emitter", "update/soa_loop", update_goal);
        row("draw: batch (3,125 draws of 32) / instancing", "draw/batch", "draw/instancing", draw_goal);
    }

private:
    void row(const char* label, const char* ours, const char* peer, double goal) {
        const double* a = nanoseconds(ours);
        const double* b = nanoseconds(peer);
        // A benchmark that did not run, for example because a filter excluded it, has no median,
        // and its row is skipped.
        if (a == nullptr || b == nullptr)
            return;
        // Our time over the peer's, so lower is better. It need not equal the quotient of the two
        // printed medians: ours 10, 12, 20 against 10, 10, 20 has medians 12 and 10, but ratios 1,
        // 1.2, 1 with median 1.
        const double ratio = median_ratio(ours, peer);
        std::printf("%-44s %10.2f %10.2f %8.3f %6.2f%s\n", label, *a, *b, ratio, goal, ratio <= goal ? "" : "  missed");
    }
};

} // namespace

int main(int argc, char** argv) {
    bench::start_headless_gpu();
    qirno_startup();
    // Runs before any timing, so a peer that does other arithmetic ends the program before a ratio
    // is printed.
    check_same_arithmetic();
    draw_scene = new DrawScene();
    // UseManualTime makes the library take the seconds passed to SetIterationTime as the
    // iteration's time, leaving out the work done between clock readings.
    benchmark::RegisterBenchmark("update/emitter", update_emitter)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("update/soa_loop", update_soa_loop)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("draw/batch", draw_batch)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("draw/instancing", draw_instancing)->UseManualTime()->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    const int status = bench::run_interleaved(argc, argv, reporter);
    // Teardown mirrors the startup: the scene's GL objects and surface go first, while the library
    // and the GPU they depend on are still running.
    delete draw_scene;
    qirno_shutdown();
    gm::gpu_shutdown();
    return status;
}
