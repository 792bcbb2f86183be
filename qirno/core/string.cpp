#include "qirno/core/string.hpp"

#include "engine/core/strings.hpp"

bool qirno_string_starts_with(const std::string& string, const std::string& prefix) {
    return gm::string_pos(prefix, string) == 1;
}

namespace {

// Where the first delimiter at or after byte `from` begins, or npos. Texts
// are UTF-8, whose characters never begin inside another one, so a byte
// search finds the same place as a search by characters; an empty delimiter,
// or an empty text, finds nothing.
std::size_t find_delimiter(const std::string& string, const std::string& delimiter, std::size_t from) {
    if (delimiter.empty() || from >= string.size())
        return std::string::npos;
    return string.find(delimiter, from);
}

} // namespace

std::vector<std::string>& qirno_string_split_on_first(const std::string& string, const std::string& delimiter,
                                                      std::vector<std::string>& dest) {
    // both pieces are taken before either is written: `string` may be an
    // element of `dest` itself
    const std::size_t at = find_delimiter(string, delimiter, 0);
    std::string head = at == std::string::npos ? string : string.substr(0, at);
    std::string tail = at == std::string::npos ? std::string() : string.substr(at + delimiter.size());
    if (dest.size() < 2)
        dest.resize(2);
    dest[0] = std::move(head);
    dest[1] = std::move(tail);
    return dest;
}

std::vector<std::string> qirno_string_split_on_first(const std::string& string, const std::string& delimiter) {
    std::vector<std::string> pair(2);
    qirno_string_split_on_first(string, delimiter, pair);
    return pair;
}

std::int64_t qirno_string_explode(const std::string& string, const std::string& delimiter,
                                  std::vector<std::string>& output) {
    // the pieces of repeated splits in two, found by walking one offset
    // through the text instead of copying the rest after every piece
    std::int64_t count = 0;
    std::size_t from = 0;
    do {
        const std::size_t at = find_delimiter(string, delimiter, from);
        const std::size_t end = at == std::string::npos ? string.size() : at;
        const auto index = static_cast<std::size_t>(count);
        if (index >= output.size())
            output.resize(index + 1);
        output[index].assign(string, from, end - from);
        ++count;
        from = at == std::string::npos ? string.size() : at + delimiter.size();
    } while (from < string.size());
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
