#include "qirno/core/string.hpp"

#include "qirno/core/core_state.hpp"

#include "engine/core/strings.hpp"

bool qirno_string_starts_with(const std::string& string, const std::string& prefix) {
    return gm::string_pos(prefix, string) == 1;
}

std::vector<std::string>& qirno_string_split_on_first(const std::string& string, const std::string& delimiter,
                                                      std::vector<std::string>& dest) {
    if (dest.size() < 2)
        dest.resize(2);
    const std::int64_t i = gm::string_pos(delimiter, string);
    if (i == 0) {
        dest[0] = string;
        dest[1] = "";
        return dest;
    }
    dest[0] = gm::string_copy(string, 1, i - 1);
    dest[1] = gm::string_delete(string, 1, i - 1 + gm::string_length(delimiter));
    return dest;
}

std::vector<std::string> qirno_string_split_on_first(const std::string& string, const std::string& delimiter) {
    std::vector<std::string> pair(2);
    qirno_string_split_on_first(string, delimiter, pair);
    return pair;
}

std::int64_t qirno_string_explode(const std::string& string, const std::string& delimiter,
                                  std::vector<std::string>& output) {
    // one scratch pair for every piece of every call: no allocation per piece
    std::vector<std::string>& temp = qirno::detail::core_state().qirnoStringExplodeTemp;
    std::int64_t count = 0;
    std::string rest = string;
    do {
        qirno_string_split_on_first(rest, delimiter, temp);
        const auto index = static_cast<std::size_t>(count);
        if (index >= output.size())
            output.resize(index + 1);
        output[index] = temp[0];
        ++count;
        rest = temp[1];
    } while (!rest.empty());
    return count;
}

namespace {

template <class T>
std::string join(const std::string& delimiter, const std::vector<T>& array) {
    std::string text;
    for (std::size_t i = 0; i < array.size(); ++i) {
        if (i > 0)
            text += delimiter;
        text += gm::string(array[i]);
    }
    return text;
}

} // namespace

std::string qirno_string_join_array(const std::string& delimiter, const std::vector<gm::Value>& array) {
    return join(delimiter, array);
}

std::string qirno_string_join_array(const std::string& delimiter, const std::vector<std::string>& array) {
    return join(delimiter, array);
}
