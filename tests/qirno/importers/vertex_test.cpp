/*
 * Checks that a vertex holds just the attributes its format names, with fixed starting values, and
 * that it writes them to a vertex buffer in the order and byte layout of a target format. Each
 * test builds a vertex from a format, sets its members, writes it between vertex_begin and
 * vertex_end, and reads the raw buffer back. A target may ask for fewer attributes than the vertex
 * has, but one that asks for more must be refused before anything is written.
 */
#include "importer_fixtures.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/importers/vertex.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Format = QIRNO_VertexFormat;

std::shared_ptr<Format> format_of(Format::Record record) { return std::make_shared<Format>(record); }

// Writes `vertex` as one whole vertex of `target` into a new buffer.
gm::UniqueVertexBuffer write_one(QIRNO_Vertex& vertex, const std::shared_ptr<Format>& target, bool passTarget = true) {
    gm::UniqueVertexBuffer buffer(gm::vertex_create_buffer());
    gm::vertex_begin(buffer.get(), target->Raw);
    // A null target makes the vertex write in its own format, so with passTarget false the two
    // formats must agree, or the bytes would not fit the layout begun above.
    vertex.to_vertex_buffer(buffer.get(), passTarget ? target : nullptr);
    gm::vertex_end(buffer.get());
    return buffer;
}

} // namespace

TEST(Vertex, HoldsExactlyTheAttributesOfItsFormat) {
    const QIRNO_Vertex onlyPositions(std::make_shared<Format>());
    EXPECT_EQ(onlyPositions.Position->X, 0.0);
    // Attributes outside the format are empty optionals rather than zeros, which is how later code
    // tells a missing one from an unset one.
    EXPECT_FALSE(onlyPositions.Normal || onlyPositions.TextureCoord || onlyPositions.Color || onlyPositions.TangentW ||
                 onlyPositions.Bones || onlyPositions.Weights || onlyPositions.Id);

    const QIRNO_Vertex all(std::make_shared<Format>(true, true, true, true, true, true, true));
    EXPECT_TRUE(all.is_instance("QIRNO_Vertex"));
    // The starting normal is (0, 0, 1) and the starting tangent (1, 0, 0, 1), so even an untouched
    // vertex has a usable frame; the remaining attributes start at zero.
    EXPECT_EQ(all.Normal->Z, 1.0);
    EXPECT_EQ(all.Normal->X, 0.0);
    EXPECT_EQ(all.TextureCoord->X + all.TextureCoord->Y, 0.0);
    EXPECT_EQ(*all.Color, 0.0);
    EXPECT_EQ(all.TangentW->X, 1.0);
    EXPECT_EQ(all.TangentW->W, 1.0);
    EXPECT_EQ(all.TangentW->Y + all.TangentW->Z, 0.0);
    EXPECT_EQ(all.Bones->X + all.Bones->W + all.Weights->X + all.Weights->W, 0.0);
    EXPECT_EQ(*all.Id, 0.0);

    EXPECT_THROW(QIRNO_Vertex(nullptr), QIRNO_Exception);
}

TEST(Vertex, WritesEachAttributeInTheFormatsOrder) {
    struct Case {
        const char* label;
        Format::Record own;
        Format::Record target;
        bool passTarget;
        std::vector<float> expected;
    };
    // Every component has its own number, 1 to 3 for the position up to 21 for the id, so a
    // swapped or missing attribute shows at once. In the third case 4 to 6 (normal) and 9 to 12
    // (tangent) drop out, leaving 1, 2, 3, 7, 8.
    const std::vector<Case> cases = {
        {"positions only", {}, {}, false, {1, 2, 3}},
        {"own format, every float attribute",
         {.Normals = true, .TextureCoords = true, .TangentW = true, .Bones = true, .Ids = true},
         {.Normals = true, .TextureCoords = true, .TangentW = true, .Bones = true, .Ids = true},
         false,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
        {"a target without normals and tangents skips them",
         {.Normals = true, .TextureCoords = true, .TangentW = true},
         {.TextureCoords = true},
         true,
         {1, 2, 3, 7, 8}},
        {"an equal but distinct target format", {.Normals = true}, {.Normals = true}, true, {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QIRNO_Vertex v(format_of(c.own));
        v.Position = QIRNO_Vec3(1, 2, 3);
        // Only members that the format created are set; filling an empty one would give the vertex
        // an attribute its own format lacks.
        if (v.Normal)
            v.Normal = QIRNO_Vec3(4, 5, 6);
        if (v.TextureCoord)
            v.TextureCoord = QIRNO_Vec2(7, 8);
        if (v.TangentW)
            v.TangentW = QIRNO_Vec4(9, 10, 11, 12);
        if (v.Bones) {
            v.Bones = QIRNO_Vec4(13, 14, 15, 16);
            v.Weights = QIRNO_Vec4(17, 18, 19, 20);
        }
        if (v.Id)
            v.Id = 21;
        const auto buffer = write_one(v, format_of(c.target), c.passTarget);
        EXPECT_EQ(qirno_test::floats_of(buffer.get()), c.expected);
    }
}

TEST(Vertex, ColourBytesAreTheLow32BitsOfColor) {
    struct Case {
        double color;
        std::vector<std::uint8_t> bytes;
    };
    // The lowest byte comes first: 4278190335 is 0xFF0000FF and gives 255, 0, 0, 255, while
    // 16777215 is 0xFFFFFF and leaves the fourth byte 0. The last value has a fraction, which is
    // dropped, and lies above the range of a signed 32-bit integer.
    const std::vector<Case> cases = {
        {0, {0, 0, 0, 0}},
        {4278190335.0, {255, 0, 0, 255}},
        {16777215, {255, 255, 255, 0}},
        {0x80402010 + 0.75, {0x10, 0x20, 0x40, 0x80}},
    };
    const auto format = std::make_shared<Format>(true, false, false, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color);
        QIRNO_Vertex v(format);
        v.Color = c.color;
        const auto bytes = qirno_test::bytes_of(write_one(v, format).get());
        // Three position floats take 12 bytes and the colour 4, so the colour starts at offset 12.
        ASSERT_EQ(bytes.size(), 16u);
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 12, bytes.end()), c.bytes);
    }
}

TEST(Vertex, RefusesATargetWithAttributesItLacks) {
    struct Case {
        const char* label;
        Format::Record target;
    };
    const std::vector<Case> cases = {
        {"colours", {.Colors = true}},
        {"normals", {.Normals = true}},
        {"bones", {.Bones = true}},
        {"ids", {.Ids = true}},
        // a vertex has no second texture coordinates: leaving them out
        // would shift every later vertex of the buffer
        {"second texture coordinates", {.TextureCoords = true, .TextureCoords2 = true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The vertex has positions and texture coordinates only, so each target names at least one
        // attribute it cannot supply.
        QIRNO_Vertex v(std::make_shared<Format>(true, false, true));
        const auto target = format_of(c.target);
        gm::UniqueVertexBuffer buffer(gm::vertex_create_buffer());
        gm::vertex_begin(buffer.get(), target->Raw);
        try {
            v.to_vertex_buffer(buffer.get(), target);
            ADD_FAILURE() << "no exception";
        } catch (const QIRNO_Exception& e) {
            EXPECT_EQ(e.Message, "Vertex formats are not compatible!");
        }
        // The check must come before the first write: a position already in the buffer would leave
        // a partial vertex behind the exception.
        EXPECT_TRUE(qirno_test::bytes_of(buffer.get()).empty());
    }
}

TEST(Vertex, RefusesItsOwnFormatWhenThatHasSecondTextureCoordinates) {
    // The target is left out here, so the refusal has to cover the vertex's own format too, not
    // just one passed in.
    QIRNO_Vertex v(format_of({.TextureCoords = true, .TextureCoords2 = true}));
    gm::UniqueVertexBuffer buffer(gm::vertex_create_buffer());
    gm::vertex_begin(buffer.get(), v.VertexFormat->Raw);
    EXPECT_THROW(v.to_vertex_buffer(buffer.get()), QIRNO_Exception);
}

TEST(Vertex, AnEmptiedMemberTheTargetNeedsIsAnError) {
    const auto format = std::make_shared<Format>(true, true);
    QIRNO_Vertex v(format);
    // The format still promises a normal, so compatible formats alone are not enough: the member
    // itself must hold a value when it is written.
    v.Normal.reset();
    gm::UniqueVertexBuffer buffer(gm::vertex_create_buffer());
    gm::vertex_begin(buffer.get(), format->Raw);
    EXPECT_THROW(v.to_vertex_buffer(buffer.get()), QIRNO_Exception);
}
