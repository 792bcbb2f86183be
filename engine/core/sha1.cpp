/*
 * Computes SHA-1 digests as lowercase hex, of a file or of a string's bytes. Both entry points
 * take a fresh context from sha1_context, feed it and finish in digest_hex. Any failure, from
 * opening the file to the final step, gives an empty string.
 */
#include "engine/core/files.hpp"

#include "engine/core/file_io.hpp"
#include "engine/core/regular_file.hpp"

#include <openssl/evp.h>

#include <memory>
#include <vector>

namespace gm {

namespace {

using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// A SHA-1 context ready for its first bytes; null when OpenSSL refuses.
DigestContext sha1_context() {
    DigestContext context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (context && EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr) != 1)
        context.reset();
    return context;
}

std::string digest_hex(EVP_MD_CTX* context) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Finalising ends the context's run, so each context serves one digest.
    if (EVP_DigestFinal_ex(context, digest, &length) != 1)
        return {};
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // The high four bits come first: byte 0x3f is written as "3f".
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}

} // namespace

std::string sha1_file(const std::string& path) {
    detail::RegularFile file(detail::resolve_path(path));
    const DigestContext context = sha1_context();
    if (!file.is_open() || !context)
        return {};
    // The file passes through one 64 KiB buffer, so memory use does not grow with its size.
    std::vector<unsigned char> piece(std::size_t(1) << 16);
    for (;;) {
        const std::ptrdiff_t got = file.read(piece.data(), piece.size());
        if (got < 0)
            return {};
        if (got == 0)
            break;
        if (EVP_DigestUpdate(context.get(), piece.data(), static_cast<std::size_t>(got)) != 1)
            return {};
    }
    return digest_hex(context.get());
}

std::string sha1_string_utf8(const std::string& text) {
    const DigestContext context = sha1_context();
    if (!context || EVP_DigestUpdate(context.get(), text.data(), text.size()) != 1)
        return {};
    return digest_hex(context.get());
}

} // namespace gm
