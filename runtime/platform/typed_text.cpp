#include "runtime/platform/typed_text.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <cctype>
#include <optional>

namespace rt {

namespace {

// glibc transliterates by the tables of the calling thread's locale. C.UTF-8 has them and
// comes with libc itself, so it is there on a fresh machine whatever locale the user set.
struct Transliteration {
    locale_t locale = nullptr;
    iconv_t converter = iconv_t(-1);

    Transliteration() {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
            if ((locale = newlocale(LC_CTYPE_MASK, name, nullptr))) break;
        if (!locale) return;
        locale_t before = uselocale(locale);
        converter = iconv_open("ASCII//TRANSLIT", "UTF-8");
        uselocale(before);
    }
    ~Transliteration() {
        if (converter != iconv_t(-1)) iconv_close(converter);
        if (locale) freelocale(locale);
    }

    // The plain form of one character in ASCII letters; "" for a mark that belongs to the
    // letter before it; nothing when it has none.
    std::optional<std::string> plainForm(const std::string& character, char32_t code) {
        if (converter == iconv_t(-1)) return std::nullopt;
        locale_t before = uselocale(locale);
        char out[16];
        char* in = const_cast<char*>(character.data());
        char* to = out;
        std::size_t inLeft = character.size(), outLeft = sizeof out;
        bool done = iconv(converter, &in, &inLeft, &to, &outLeft) != std::size_t(-1) && inLeft == 0;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        bool letter = iswalpha_l(wint_t(code), locale);
        uselocale(before);
        std::string plain(out, std::size_t(to - out));
        if (!done) return std::nullopt;
        if (plain.empty()) return letter ? std::nullopt : std::optional<std::string>(plain);
        for (char c : plain)
            if (!std::isalpha(static_cast<unsigned char>(c))) return std::nullopt;
        return letter ? std::optional<std::string>(plain) : std::nullopt;
    }
};

Transliteration& transliteration() {
    static Transliteration t;  // made at the first letter outside ASCII
    return t;
}

// The length of the UTF-8 sequence at `at` and its code point; 0 when it is not one.
std::size_t sequence(const std::string& s, std::size_t at, char32_t& code) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(at);
    std::size_t length = lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3 : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
    if (length == 0 || at + length > s.size()) return 0;
    code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::vector<KeyText> keysFromText(const std::string& utf8) {
    std::vector<KeyText> keys;
    for (std::size_t at = 0; at < utf8.size();) {
        if (static_cast<unsigned char>(utf8[at]) < 0x80) {
            keys.emplace_back(1, utf8[at++]);
            continue;
        }
        char32_t code = 0;
        std::size_t length = sequence(utf8, at, code);
        if (length == 0) {
            // A broken sequence is one foreign key up to the next byte that can start one.
            keys.push_back(keyWithoutAsciiForm);
            do ++at;
            while (at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80);
            continue;
        }
        std::optional<std::string> plain = transliteration().plainForm(utf8.substr(at, length), code);
        at += length;
        if (!plain) keys.push_back(keyWithoutAsciiForm);
        else
            for (char c : *plain) keys.emplace_back(1, c);
    }
    return keys;
}

std::string plainText(const std::string& utf8) {
    std::string plain;
    for (const KeyText& key : keysFromText(utf8)) plain += isExtendedKey(key) ? "?" : key;
    return plain;
}

}  // namespace rt
