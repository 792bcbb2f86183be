/*
 * Pins down the exact bytes of vertex data and the errors raised when the calls come in the wrong
 * order. A format is described between vertex_format_begin and vertex_format_end, and a buffer is
 * then filled between vertex_begin and vertex_end, with its values in the order of the format's
 * elements. The tests pack the same values by hand and compare them with the buffer's contents, so
 * a changed offset, order or rounding shows at once. No fixture is used: each test builds the
 * formats and buffers it needs.
 */
#include "gpu_fixture.hpp"

#include <cstring>

namespace gm::test {
namespace {

// Packs values as the engine stores them: floats little-endian, bytes as is.
struct Bytes {
    std::vector<std::uint8_t> data;
    // Copies the float as the host holds it, so the bytes are little-endian on a little-endian
    // machine. Returning the object lets a whole vertex be written as one chain.
    Bytes& f(float v) {
        std::uint8_t b[4];
        std::memcpy(b, &v, 4);
        data.insert(data.end(), b, b + 4);
        return *this;
    }
    Bytes& u8(int r, int g, int b, int a) {
        data.insert(data.end(), {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(a)});
        return *this;
    }
};

// Goes through a temporary byte buffer and copies its contents into a vector, so the result
// outlives the buffer deleted here.
std::vector<std::uint8_t> bytes_of(VertexBuffer vb) {
    const Buffer b = buffer_create_from_vertex_buffer(vb, buffer_fixed, 1);
    const auto span = buffer_get_bytes(b);
    std::vector<std::uint8_t> out(span.begin(), span.end());
    buffer_delete(b);
    return out;
}

// The order of these calls fixes the offsets and the numbering. The custom elements have texcoord
// usage, so they continue the count after the two plain ones and become texture coordinates 2 and
// 3.
VertexFormat full_format() {
    vertex_format_begin();
    vertex_format_add_position_3d();
    vertex_format_add_normal();
    vertex_format_add_texcoord();
    vertex_format_add_texcoord();
    vertex_format_add_colour();
    vertex_format_add_custom(vertex_type_float4, vertex_usage_texcoord);
    vertex_format_add_custom(vertex_type_float1, vertex_usage_texcoord);
    return vertex_format_end();
}

TEST(VertexFormat, LayoutIsPackedWithNamesByUsageAndOrdinal) {
    const auto layout = vertex_format_get_layout(full_format());
    struct Expected {
        std::size_t offset, size;
        const char* name;
    };
    // Each offset is the sum of the sizes before it, without padding: 12 + 12 + 8 + 8 + 4 + 16 =
    // 60 for the last element, and its 4 bytes make the stride 64.
    const Expected expected[] = {
        {0, 12, "in_Position"}, {12, 12, "in_Normal"},        {24, 8, "in_TextureCoord0"}, {32, 8, "in_TextureCoord1"},
        {40, 4, "in_Colour"},   {44, 16, "in_TextureCoord2"}, {60, 4, "in_TextureCoord3"},
    };
    ASSERT_EQ(layout->attributes.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(layout->attributes[i].offset, expected[i].offset);
        EXPECT_EQ(layout->attributes[i].size, expected[i].size);
        EXPECT_EQ(layout->attributes[i].name, expected[i].name);
    }
    // The first texture coordinate can also be found under the name without a number.
    EXPECT_EQ(layout->attributes[2].alias, "in_TextureCoord");
    EXPECT_EQ(layout->stride, 64u);
}

TEST(VertexFormat, WrongUseIsAnEngineError) {
    EXPECT_THROW(vertex_format_end(), Error) << "no begin";
    EXPECT_THROW(vertex_format_add_normal(), Error) << "no begin";
    vertex_format_begin();
    // A rejected type or usage adds nothing, so the format begun above is still empty and ending
    // it fails as well.
    EXPECT_THROW(vertex_format_add_custom(9, vertex_usage_texcoord), Error);
    EXPECT_THROW(vertex_format_add_custom(vertex_type_float2, 42), Error);
    EXPECT_THROW(vertex_format_end(), Error) << "no elements";
    const VertexFormat f = full_format();
    vertex_format_delete(f);
    EXPECT_FALSE(vertex_format_exists(f));
    EXPECT_THROW(vertex_format_get_layout(f), Error);
    EXPECT_THROW(vertex_format_delete(f), Error);
}

TEST(VertexBufferBytes, EqualThePackedLayoutBeforeAndAfterFreezing) {
    const VertexFormat format = full_format();
    const VertexBuffer vb = vertex_create_buffer();
    vertex_begin(vb, format);
    Bytes expected;
    for (int v = 0; v < 2; ++v) {
        vertex_position_3d(vb, 1 + v, 2, 3);
        vertex_normal(vb, 0, 0.5, -1);
        vertex_texcoord(vb, 0.25, 0.75);
        vertex_texcoord(vb, 1, 0);
        // Red is the low byte, so the second vertex has colour 0x30202 and bytes 2, 2, 3. Alpha
        // 0.5 gives 127.5, which rounds up to 128.
        vertex_colour(vb, 0x30201 + v, 0.5);
        vertex_float4(vb, 1, 2, 3, -1);
        vertex_float1(vb, 7.5);
        expected.f(float(1 + v)).f(2).f(3).f(0).f(0.5f).f(-1).f(0.25f).f(0.75f).f(1).f(0);
        expected.u8(1 + v, 2, 3, 128).f(1).f(2).f(3).f(-1).f(7.5f);
    }
    vertex_end(vb);
    EXPECT_EQ(vertex_get_number(vb), 2);
    // Two vertices of 64 bytes each.
    EXPECT_EQ(vertex_get_buffer_size(vb), 128);
    EXPECT_EQ(bytes_of(vb), expected.data);
    vertex_freeze(vb);
    EXPECT_EQ(bytes_of(vb), expected.data) << "kept after freezing";
    EXPECT_THROW(vertex_begin(vb, format), Error) << "frozen";

    // a copy through a byte buffer holds the same bytes
    const Buffer buffer = buffer_create_from_vertex_buffer(vb, buffer_fixed, 1);
    const VertexBuffer copy = vertex_create_buffer_from_buffer(buffer, format);
    EXPECT_EQ(bytes_of(copy), expected.data);
    // Starts at byte 64 and takes one vertex, so the result is the second vertex alone. Starting
    // at 65 would need 129 of the 128 bytes, and three vertices would need 192.
    const VertexBuffer second = vertex_create_buffer_from_buffer_ext(buffer, format, 64, 1);
    EXPECT_EQ(bytes_of(second), std::vector<std::uint8_t>(expected.data.begin() + 64, expected.data.end()));
    EXPECT_THROW(vertex_create_buffer_from_buffer_ext(buffer, format, 65, 1), Error);
    EXPECT_THROW(vertex_create_buffer_from_buffer_ext(buffer, format, 0, 3), Error);
    buffer_delete(buffer);
    for (VertexBuffer b : {vb, copy, second}) vertex_delete_buffer(b);
}

TEST(VertexBufferBytes, ColourBytesAreRGBAWithAlphaRoundedAndClamped) {
    vertex_format_begin();
    vertex_format_add_colour();
    const VertexFormat format = vertex_format_end();
    struct Case {
        const char* label;
        double colour, alpha;
        std::vector<std::uint8_t> expected;
    };
    // The second case reads 0x010203 from its low byte up, giving 3, 2, 1. NaN needs handling of
    // its own because converting it to an integer is undefined in C++.
    const Case cases[] = {
        {"red is the low byte", 255, 1, {255, 0, 0, 255}},
        {"k / 255 alpha comes back as k", 0x010203, 77 / 255.0, {3, 2, 1, 77}},
        {"alpha over 1 clamps", 0, 3, {0, 0, 0, 255}},
        {"negative alpha clamps", 0, -1, {0, 0, 0, 0}},
        {"NaN colour and alpha give 0", std::nan(""), std::nan(""), {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const VertexBuffer vb = vertex_create_buffer();
        vertex_begin(vb, format);
        vertex_colour(vb, c.colour, c.alpha);
        vertex_end(vb);
        EXPECT_EQ(bytes_of(vb), c.expected);
        vertex_delete_buffer(vb);
    }
}

TEST(VertexBufferBytes, WrongUseIsAnEngineError) {
    vertex_format_begin();
    vertex_format_add_position_3d();
    vertex_format_add_colour();
    const VertexFormat format = vertex_format_end();
    const VertexBuffer vb = vertex_create_buffer_ext(64);
    EXPECT_THROW(vertex_position_3d(vb, 0, 0, 0), Error) << "no begin";
    vertex_begin(vb, format);
    // The vertex is left half written on purpose: the format wants a colour next, so a texture
    // coordinate is refused, the vertex is not counted and the buffer cannot be ended.
    vertex_position_3d(vb, 1, 2, 3);
    EXPECT_THROW(vertex_texcoord(vb, 0, 0), Error) << "colour expected";
    EXPECT_EQ(vertex_get_number(vb), 0) << "the partial vertex does not count";
    EXPECT_THROW(vertex_submit(vb, pr_trianglelist, Texture{}), Error) << "still being written";
    EXPECT_THROW(vertex_end(vb), Error) << "incomplete vertex";
    EXPECT_EQ(vertex_get_number(vb), 0);
    EXPECT_THROW(vertex_freeze(VertexBuffer(987654)), Error);
    EXPECT_THROW(vertex_submit(vb, 99, Texture{}), Error);
    vertex_submit(VertexBuffer{}, pr_trianglelist, Texture{}); // none draws nothing
    // Position and colour take 12 + 4 = 16 bytes, so 17 bytes are not a whole number of vertices.
    const Buffer odd = buffer_create(17, buffer_fixed, 1);
    EXPECT_THROW(vertex_create_buffer_from_buffer(odd, format), Error);
    buffer_delete(odd);
    vertex_delete_buffer(vb);
    EXPECT_THROW(vertex_get_number(vb), Error);
}

} // namespace
} // namespace gm::test
