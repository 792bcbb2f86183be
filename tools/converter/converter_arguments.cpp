#include "tools/converter/converter_arguments.hpp"

#include <charconv>
#include <cmath>
#include <set>
#include <stdexcept>

namespace qirno_converter {

namespace {

struct OptionField {
    const char* name;
    double ConverterOptions::*field;
};

constexpr OptionField option_fields[] = {
    {"disable_bone", &ConverterOptions::disable_bone},
    {"disable_color", &ConverterOptions::disable_color},
    {"disable_normal", &ConverterOptions::disable_normal},
    {"flip_normal", &ConverterOptions::flip_normal},
    {"gen_normal", &ConverterOptions::gen_normal},
    {"disable_tangent", &ConverterOptions::disable_tangent},
    {"disable_uv", &ConverterOptions::disable_uv},
    {"disable_uv2", &ConverterOptions::disable_uv2},
    {"flip_uv_horizontally", &ConverterOptions::flip_uv_horizontally},
    {"flip_uv_vertically", &ConverterOptions::flip_uv_vertically},
    {"invert_winding", &ConverterOptions::invert_winding},
    {"left_handed", &ConverterOptions::left_handed},
    {"optimize_nodes", &ConverterOptions::optimize_nodes},
    {"optimize_meshes", &ConverterOptions::optimize_meshes},
    {"optimize_materials", &ConverterOptions::optimize_materials},
    {"optimize_animations", &ConverterOptions::optimize_animations},
    {"sampling_rate", &ConverterOptions::sampling_rate},
};

} // namespace

std::vector<std::string> option_arguments(const ConverterOptions& options) {
    std::vector<std::string> out;
    for (const auto& f : option_fields) {
        // the shortest text that reads back as the same double, in any locale
        char value[32];
        const auto written = std::to_chars(value, value + sizeof value, options.*f.field);
        out.push_back(std::string(f.name) + "=" + std::string(value, written.ptr));
    }
    return out;
}

ConverterOptions parse_option_arguments(const std::vector<std::string>& arguments) {
    ConverterOptions options;
    std::set<std::string> seen;
    for (const std::string& argument : arguments) {
        const auto equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const OptionField* field = nullptr;
        for (const auto& f : option_fields) {
            if (name == f.name)
                field = &f;
        }
        if (equals == std::string::npos || field == nullptr)
            throw std::invalid_argument("unknown option \"" + argument + "\"");
        if (!seen.insert(name).second)
            throw std::invalid_argument("option \"" + name + "\" given twice");
        const std::string text = argument.substr(equals + 1);
        double value = 0;
        const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
        if (read.ec != std::errc() || read.ptr != text.data() + text.size() || !std::isfinite(value))
            throw std::invalid_argument("option \"" + name + "\" has no finite value: \"" + text + "\"");
        options.*field->field = value;
    }
    return options;
}

} // namespace qirno_converter
