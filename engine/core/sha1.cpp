#include "engine/core/files.hpp"

#include "engine/core/file_io.hpp"

#include <openssl/evp.h>

#include <memory>

namespace gm {

namespace {

std::string sha1_hex(const void* data, std::size_t size) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), data, size) != 1 || EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        return {};
    }
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}

} // namespace

std::string sha1_file(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!detail::read_file(path, bytes)) {
        return {};
    }
    return sha1_hex(bytes.data(), bytes.size());
}

std::string sha1_string_utf8(const std::string& text) { return sha1_hex(text.data(), text.size()); }

} // namespace gm
