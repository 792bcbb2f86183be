/*
 * Checks that whatever a pass changes is put back when its scope ends, through an exception, an
 * explicit end or the plain end of a block. A snapshot of the caller's target, shader, state and
 * matrices is taken before the passes and compared after them. One test throws out of the scopes
 * singly and nested; the other ends two scopes early and then changes what they guarded, so that a
 * second restore by a destructor would show.
 */
#include "gpu_fixture.hpp"

#include "engine/gpu/gpu_scopes.hpp"

#include <stdexcept>

namespace gm::test {
namespace {

class GpuScopes : public GpuTest {
protected:
    // A program of its own, set by the passes below.
    static Shader program() {
        return detail::shader_add_from_source(
            981, "scoped program",
            "#version 450 core\nin vec3 in_Position; void main() { gl_Position = vec4(in_Position, 1.0); }",
            "#version 450 core\nout vec4 o; void main() { o = vec4(1.0); }");
    }
};

// What the caller had before a pass: a target of its own, its own shader,
// state and matrices.
struct CallerState {
    Surface target;
    Shader shader;
    GpuState state;
    std::vector<double> world, view, projection;

    // The braces fill the members by position, so the getters must stand in the order the members
    // are declared.
    static CallerState now() {
        return {surface_get_target(),     shader_current(),        gpu_get_state(),
                matrix_get(matrix_world), matrix_get(matrix_view), matrix_get(matrix_projection)};
    }
    // Uses EXPECT throughout, so one run reports each member that was not put back, not just the
    // first.
    void expect_equal(const CallerState& other) const {
        EXPECT_EQ(target, other.target);
        EXPECT_EQ(shader, other.shader);
        EXPECT_TRUE(state == other.state);
        EXPECT_EQ(world, other.world);
        EXPECT_EQ(view, other.view);
        EXPECT_EQ(projection, other.projection);
    }
};

TEST_F(GpuScopes, AThrowInsideEachScopePutsTheCallersStateBack) {
    const Surface caller = target(4, 4);
    const Surface pass = surface_create(2, 2);
    // A matrix other than the identity, because the passes set the identity: with an identity
    // here, a scope that restored nothing would still compare equal.
    matrix_set(matrix_world, matrix_build(1, 2, 3, 10, 20, 30, 1, 1, 1));
    const Shader own = program();
    const CallerState before = CallerState::now();
    struct Case {
        const char* label;
        std::function<void()> pass;
    } cases[] = {
        {"state",
         [] {
             const GpuStateScope scope;
             // Flips the current value instead of setting a fixed one, so it differs from the
             // caller's whatever that was.
             gpu_set_blendenable(!gpu_get_blendenable());
             gpu_set_cullmode(cull_clockwise);
             throw std::runtime_error("draw failed");
         }},
        {"target",
         [&] {
             const SurfaceTargetScope scope(pass);
             EXPECT_TRUE(scope.active());
             // No MatrixScope guards the view here, so the comparison holds only if ending the
             // target scope brings the view matrix back too.
             matrix_set(matrix_view, matrix_build_identity());
             throw std::runtime_error("draw failed");
         }},
        {"shader",
         [&] {
             const ShaderScope scope(own);
             throw std::runtime_error("draw failed");
         }},
        {"matrix",
         [] {
             const MatrixScope scope(matrix_world);
             matrix_set(matrix_world, matrix_build_identity());
             throw std::runtime_error("draw failed");
         }},
        {"all of them, nested",
         [&] {
             // Destroyed in reverse order while the exception unwinds: shader, target, world
             // matrix, then state.
             const GpuStateScope state;
             const MatrixScope world(matrix_world);
             const SurfaceTargetScope target(pass);
             const ShaderScope shader(own);
             gpu_set_ztestenable(true);
             matrix_set(matrix_world, matrix_build_identity());
             throw std::runtime_error("draw failed");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_THROW(c.pass(), std::runtime_error);
        CallerState::now().expect_equal(before);
        EXPECT_EQ(surface_get_target(), caller);
    }
    surface_free(pass);
}

TEST_F(GpuScopes, AScopeEndedEarlyPutsBackThenAndNotAgain) {
    const Surface caller = target(4, 4);
    const Surface pass = surface_create(2, 2);
    // Taken before the turn below, so it is the matrix that the scope has to bring back.
    const std::vector<double> turned = matrix_get(matrix_world);
    {
        MatrixScope world(matrix_world);
        SurfaceTargetScope drawTo(pass);
        matrix_set(matrix_world, matrix_build(0, 0, 0, 0, 0, 45, 1, 1, 1));
        // The target ends first and the matrix after it, the order in which their destructors
        // would have run.
        drawTo.end();
        EXPECT_FALSE(drawTo.active());
        EXPECT_EQ(surface_get_target(), caller);
        world.end();
        EXPECT_EQ(matrix_get(matrix_world), turned);
        // what the caller sets after the early end stays
        matrix_set(matrix_world, matrix_build(5, 0, 0, 0, 0, 0, 1, 1, 1));
        ASSERT_TRUE(surface_set_target(pass));
    }
    // The destructors have run by now. Had the ended scope reset once more, it would have taken
    // off the target set at the end of the block.
    EXPECT_EQ(surface_get_target(), pass) << "the ended scope reset no second target";
    EXPECT_NE(matrix_get(matrix_world), turned);
    // Undoes the set inside the block; a surface that is still the current target cannot be freed.
    surface_reset_target();
    surface_free(pass);

    // a surface that does not exist sets no target, so nothing is reset
    const Surface gone = surface_create(2, 2);
    surface_free(gone);
    {
        const SurfaceTargetScope drawTo(gone);
        EXPECT_FALSE(drawTo.active());
    }
    EXPECT_EQ(surface_get_target(), caller);
}

} // namespace
} // namespace gm::test
