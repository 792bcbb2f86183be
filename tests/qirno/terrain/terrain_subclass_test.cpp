// A subclass's builders are the ones a build from a heightmap runs.
#include "terrain_fixture.hpp"

#include "qirno/core/exception.hpp"

#include "engine/core/core_state.hpp"
#include "engine/core/error.hpp"
#include "engine/core/sprite.hpp"
#include "engine/gpu/vertex_buffer.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qirno_test {
namespace {

using Subclass = TerrainTest;

// Logs every builder it runs. Its heightmap is a 3 x 2 ramp written without
// drawing, and it does not smooth, so the heights show whose builders ran.
class LoggingTerrain : public QIRNO_Terrain {
public:
    // The base is constructed without a heightmap, so nothing is built yet; the shared log
    // outlives the terrain and still shows what it did once it is gone.
    explicit LoggingTerrain(std::shared_ptr<std::vector<std::string>> log, bool failMesh = false)
        : log_(std::move(log)), failMesh_(failMesh) {}

    QIRNO_Terrain& from_heightmap(gm::Sprite sprite, double subimage) override {
        log_->push_back("from_heightmap " + std::to_string(gm::sprite_get_width(sprite)) + " " +
                        std::to_string(static_cast<int>(subimage)));
        set_heights(*this, 3, 2, [](int i, int) { return 10.0 * i; });
        return *this;
    }
    // Does not call the base, so the ramp stays exact and a height of 20 at column 2 tells that no
    // smoothing took place.
    QIRNO_Terrain& smooth_height() override {
        log_->push_back("smooth_height");
        return *this;
    }
    QIRNO_Terrain& build_normals() override {
        log_->push_back("build_normals");
        return QIRNO_Terrain::build_normals();
    }
    QIRNO_Terrain& build_smooth_normals() override {
        log_->push_back("build_smooth_normals");
        return QIRNO_Terrain::build_smooth_normals();
    }
    QIRNO_Terrain& build_mesh() override {
        log_->push_back("build_mesh");
        // The entry is logged before the throw, so a failed build still lists build_mesh.
        if (failMesh_)
            throw QIRNO_Exception("no mesh today");
        return QIRNO_Terrain::build_mesh();
    }
    void destroy() override {
        log_->push_back("destroy");
        QIRNO_Terrain::destroy();
    }

private:
    std::shared_ptr<std::vector<std::string>> log_;
    bool failMesh_;
};

// Builds itself once whole, from its own constructor's body.
class SelfBuildingTerrain : public LoggingTerrain {
public:
    SelfBuildingTerrain(std::shared_ptr<std::vector<std::string>> log, gm::Sprite heightmap)
        : LoggingTerrain(std::move(log)) {
        // By the time this body runs the LoggingTerrain part is complete, so virtual calls from
        // build() reach its overrides. From the constructor of QIRNO_Terrain they would stop at
        // that class's own builders.
        build(heightmap, 2);
    }
};

// Makes an image with dimensions and no frame, enough for an override that reads just the width.
gm::Sprite sprite_of_width(int width) {
    gm::detail::SpriteImage image;
    image.width = width;
    image.height = 1;
    return gm::detail::sprite_create(std::move(image));
}

std::vector<std::string> builders(const std::string& first) {
    return {first, "smooth_height", "build_normals", "build_smooth_normals", "build_mesh"};
}

TEST_F(Subclass, ItsOverridesRunInTheConstructorsOrder) {
    const gm::Sprite sprite = sprite_of_width(7);
    const auto log = std::make_shared<std::vector<std::string>>();
    const struct {
        const char* label;
        std::function<std::shared_ptr<QIRNO_Terrain>()> make;
        std::string first;
    } cases[] = {
        {"made by the factory", [&] { return qirno_terrain_create<LoggingTerrain>(sprite, 1, log); },
         "from_heightmap 7 1"},
        {"built in its own constructor", [&] { return std::make_shared<SelfBuildingTerrain>(log, sprite); },
         "from_heightmap 7 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        log->clear();
        const std::shared_ptr<QIRNO_Terrain> terrain = c.make();
        EXPECT_EQ(*log, builders(c.first));
        // the ramp as written, unsmoothed, and its mesh of two quads
        EXPECT_EQ(terrain->Size.X, 3.0);
        EXPECT_EQ(cell(terrain->height_grid(), 2, 1), 20.0);
        EXPECT_NEAR(*terrain->get_height(1.5, 0.5), 15.0, 1e-12);
        EXPECT_EQ(gm::vertex_get_number(terrain->VertexBuffer), 12);
        // The ramp rises along X, so its normals lean to negative X; set_heights leaves 0 here, so
        // a negative value shows that the base's smooth normals were built.
        EXPECT_LT(cell(terrain->normal_smooth_grid(0), 1, 0), 0.0);
        terrain->destroy();
    }
    log->clear();
    // Without a sprite the factory just constructs: no builder is logged and there is no buffer.
    const auto plain = qirno_terrain_create<LoggingTerrain>(std::nullopt, 0, log);
    EXPECT_TRUE(log->empty());
    EXPECT_TRUE(plain->VertexBuffer.is_none());
    plain->destroy();
    gm::sprite_delete(sprite);
}

TEST_F(Subclass, AFailedBuildLeavesNoGridBehind) {
    const gm::Sprite sprite = sprite_of_width(4);
    // Counted before the attempts, so equality afterwards means each failed build freed the grids
    // it made.
    const std::size_t grids = gm::detail::core_state().grids.size();
    const auto log = std::make_shared<std::vector<std::string>>();
    // The arguments after the subimage go to the constructor, where true makes build_mesh throw.
    EXPECT_THROW(qirno_terrain_create<LoggingTerrain>(sprite, 0, log, true), QIRNO_Exception);
    std::vector<std::string> want = builders("from_heightmap 4 0");
    // A failed build destroys the terrain before the exception reaches the caller.
    want.push_back("destroy");
    EXPECT_EQ(*log, want);
    EXPECT_EQ(gm::detail::core_state().grids.size(), grids);
    // this class's own constructor, with a sprite that has no frame to draw
    EXPECT_THROW(QIRNO_Terrain{sprite}, gm::Error);
    // Here the build fails inside the constructor, and the destructor of an object that was not
    // fully constructed does not run, so the grids must be released on the way out.
    EXPECT_EQ(gm::detail::core_state().grids.size(), grids);
    gm::sprite_delete(sprite);
}

} // namespace
} // namespace qirno_test
