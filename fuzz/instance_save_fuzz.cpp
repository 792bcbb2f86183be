// Feeds arbitrary bytes to the instance save reader, in a room that already
// holds two instances. A block it refuses must leave the room as it was
// (every instance and value, as a save of the room shows) and the buffer's
// position where it stood. A block it accepts must make as many instances
// as it says; the room saved then, loaded into a fresh room and saved
// again, must give the same bytes.
//
// With QIRNO_SAVE_SEEDS set to a folder, it writes a few blocks there as the
// starting corpus and exits.

#include "tests/qirno/resources/instance_save_fixtures.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/math/vec3.hpp"
#include "qirno/resources/instance_save.hpp"

#include "engine/game/instance.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

qirno_test::SaveWorld world;

// The two instances every input starts with.
void populate() {
    qirno_test::make_gadget(3, 4, "Back", 2);
    const gm::InstanceId crate = gm::instance_create_layer(1, 2, "Instances", world.crate);
    gm::variable_instance_set(crate, "label", "kept");
    gm::variable_instance_set(crate, "locked", true);
}

Bytes save_of(gm::InstanceId what) {
    gm::UniqueBuffer buffer(gm::buffer_create(1, gm::buffer_grow, 1));
    qirno_save_instances_to_buffer(what, buffer.get());
    return qirno_test::bytes_written(buffer.get());
}

void write_seed(const std::string& folder, const std::string& name, const Bytes& bytes) {
    std::ofstream(folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void write_seeds(const std::string& folder) {
    world = qirno_test::save_world_restart();
    write_seed(folder, "empty", save_of(world.rock));
    populate();
    write_seed(folder, "two", save_of(gm::all));
    const gm::InstanceId barrel = gm::instance_create_layer(5, 6, "Back", world.smallBarrel);
    gm::variable_instance_set(barrel, "label", "small");
    gm::variable_instance_set(barrel, "locked", false);
    gm::variable_instance_set(barrel, "spin", gm::Value::object(std::make_shared<QIRNO_Vec3>(1, 2, 3)));
    gm::instance_create_layer(0, 0, "Instances", world.rock);
    write_seed(folder, "crates", save_of(world.crate));
    write_seed(folder, "all", save_of(gm::all));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static std::string folder = "/tmp/instance_save_fuzz_" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    world = qirno_test::save_world_start(folder);
    if (const char* seeds = std::getenv("QIRNO_SAVE_SEEDS")) {
        write_seeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    world = qirno_test::save_world_restart();
    populate();
    const Bytes before = save_of(gm::all);
    gm::UniqueBuffer buffer(qirno_test::buffer_of(Bytes(data, data + size)));
    std::vector<gm::InstanceId> ids;
    std::int64_t count = 0;
    try {
        count = qirno_load_instances_from_buffer(buffer.get(), ids);
    } catch (const QIRNO_Exception&) {
        if (gm::buffer_tell(buffer.get()) != 0 || !ids.empty() || save_of(gm::all) != before)
            std::abort();
        return 0;
    }
    if (count < 0 || ids.size() != static_cast<std::size_t>(count) || gm::instance_number(gm::all) != 2 + count ||
        gm::buffer_tell(buffer.get()) > static_cast<std::int64_t>(size))
        std::abort();
    for (gm::InstanceId id : ids)
        if (!gm::instance_exists(id))
            std::abort();
    Bytes first;
    try {
        first = save_of(gm::all);
    } catch (const QIRNO_Exception& e) {
        // what a load made must save
        std::fprintf(stderr, "the loaded room does not save: %s\n", e.Message.c_str());
        std::abort();
    }
    world = qirno_test::save_world_restart();
    gm::UniqueBuffer again(qirno_test::buffer_of(first));
    try {
        qirno_load_instances_from_buffer(again.get());
    } catch (const QIRNO_Exception& e) {
        std::fprintf(stderr, "a save does not load again: %s\n", e.Message.c_str());
        std::abort();
    }
    if (gm::buffer_tell(again.get()) != static_cast<std::int64_t>(first.size()) || save_of(gm::all) != first)
        std::abort();
    return 0;
}
