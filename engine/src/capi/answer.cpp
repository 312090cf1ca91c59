/*
 * Builds the answers of the C interface. It checks that argument texts are well-formed UTF-8,
 * copies answer texts into malloc'd buffers that bw_free releases, and wraps JSON values and error
 * messages. error_answer falls back to a fixed literal when building the JSON throws.
 */
#include "capi/answer.h"

#include <cstdlib>
#include <cstring>

namespace bw::ffi {

bool valid_utf8(const char *p) {
    if (!p) return false;
    auto s = reinterpret_cast<const unsigned char *>(p);
    while (*s) {
        unsigned c = *s;
        if (c < 0x80) {
            ++s;
            continue;
        }
        int extra;
        unsigned cp, min;
        // Lead bytes c2–df start two-byte sequences, e0–ef three-byte and f0–f4 four-byte. c0, c1,
        // f5 and above, and stray continuation bytes are rejected.
        if (c >= 0xc2 && c <= 0xdf) {
            extra = 1, cp = c & 0x1f, min = 0x80;
        } else if (c >= 0xe0 && c <= 0xef) {
            extra = 2, cp = c & 0x0f, min = 0x800;
        } else if (c >= 0xf0 && c <= 0xf4) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        for (int i = 1; i <= extra; ++i) {
            if ((s[i] & 0xc0) != 0x80) return false;  // also stops at the NUL
            cp = (cp << 6) | (s[i] & 0x3f);
        }
        // This rejects overlong forms, values beyond U+10FFFF and surrogates; for example, e0 80
        // 80 decodes to 0, which is below the minimum of 0x800.
        if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        s += extra + 1;
    }
    return true;
}

char *copy_answer(const std::string &text) {
    char *p = static_cast<char *>(std::malloc(text.size() + 1));
    // size + 1 also copies the terminating NUL.
    if (p) std::memcpy(p, text.c_str(), text.size() + 1);
    return p;
}

char *json_answer(const nlohmann::json &answer) {
    // Compact output with ensure_ascii off; the replace handler writes invalid UTF-8 in strings as
    // U+FFFD instead of throwing.
    return copy_answer(answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

char *error_answer(const std::string &message) noexcept {
    try {
        nlohmann::json e = nlohmann::json::object();
        e["error"] = message;
        return json_answer(e);
    } catch (...) {
        return copy_answer("{\"error\":\"out of memory\"}");
    }
}

}  // namespace bw::ffi
