#include "runtime/platform/typed_text.h"

#include <cstddef>
#include <map>
#include <optional>

namespace rt {

namespace {

// The letters of the Latin alphabets with their plain ASCII form: each row gives the form,
// then every letter that takes it. One table for every platform, so that a name typed in
// the window and in the page is the same name in the class's records.
struct PlainRow {
    const char* plain;
    const char* letters;  // UTF-8
};
const PlainRow plainForms[] = {
    {"A", "ÀÁÂÃÄÅĀĂĄǍǞǠǺȀȂȦȺḀẠẢẤẦẨẪẬẮẰẲẴẶ"},
    {"a", "àáâãäåāăąǎǟǡǻȁȃȧḁẚạảấầẩẫậắằẳẵặ"},
    {"AE", "ÆǢǼ"},
    {"ae", "æǣǽ"},
    {"B", "ƁƂɃḂḄḆ"},
    {"b", "ƀƃḃḅḇ"},
    {"C", "ÇĆĈĊČƇȻḈ"},
    {"c", "çćĉċčƈȼḉ"},
    {"D", "ÐĎĐƉƊƋḊḌḎḐḒ"},
    {"d", "ðďđƌȡḋḍḏḑḓ"},
    {"db", "ȸ"},
    {"DZ", "Ǳ"},
    {"Dz", "ǲ"},
    {"dz", "ǳ"},
    {"E", "ÈÉÊËĒĔĖĘĚƐȄȆȨɆḔḖḘḚḜẸẺẼẾỀỂỄỆ"},
    {"e", "èéêëēĕėęěȅȇȩɇḕḗḙḛḝẹẻẽếềểễệ"},
    {"F", "ƑḞ"},
    {"f", "ƒḟ"},
    {"G", "ĜĞĠĢƓǤǦǴḠ"},
    {"g", "ĝğġģǥǧǵḡ"},
    {"H", "ĤĦȞḢḤḦḨḪ"},
    {"h", "ĥħȟḣḥḧḩḫẖ"},
    {"hv", "ƕ"},
    {"I", "ÌÍÎÏĨĪĬĮİƖƗǏȈȊḬḮỈỊ"},
    {"i", "ìíîïĩīĭįıǐȉȋḭḯỉị"},
    {"IJ", "Ĳ"},
    {"ij", "ĳ"},
    {"J", "ĴɈ"},
    {"j", "ĵǰȷɉ"},
    {"K", "ĶƘǨḰḲḴ"},
    {"k", "ķƙǩḱḳḵ"},
    {"L", "ĹĻĽĿŁȽḶḸḺḼ"},
    {"l", "ĺļľŀłƚȴḷḹḻḽ"},
    {"LJ", "Ǉ"},
    {"Lj", "ǈ"},
    {"lj", "ǉ"},
    {"LL", "Ỻ"},
    {"ll", "ỻ"},
    {"M", "ḾṀṂ"},
    {"m", "ḿṁṃ"},
    {"N", "ÑŃŅŇŊƝǸṄṆṈṊ"},
    {"n", "ñńņňŋƞǹȵṅṇṉṋ"},
    {"NJ", "Ǌ"},
    {"Nj", "ǋ"},
    {"nj", "ǌ"},
    {"O", "ÒÓÔÕÖØŌŎŐƠǑǪǬǾȌȎȪȬȮȰṌṎṐṒỌỎỐỒỔỖỘỚỜỞỠỢ"},
    {"o", "òóôõöøōŏőơǒǫǭǿȍȏȫȭȯȱṍṏṑṓọỏốồổỗộớờởỡợ"},
    {"OE", "Œ"},
    {"oe", "œ"},
    {"OI", "Ƣ"},
    {"oi", "ƣ"},
    {"P", "ƤṔṖ"},
    {"p", "ƥṕṗ"},
    {"q", "ĸ"},
    {"qp", "ȹ"},
    {"R", "ŔŖŘȐȒɌṘṚṜṞ"},
    {"r", "ŕŗřȑȓɍṙṛṝṟ"},
    {"S", "ŚŜŞŠȘṠṢṤṦṨ"},
    {"s", "śŝşšſșȿṡṣṥṧṩẜẝ"},
    {"SS", "ẞ"},
    {"ss", "ß"},
    {"T", "ŢŤŦƬƮȚȾṪṬṮṰ"},
    {"t", "ţťŧƫƭțȶṫṭṯṱẗ"},
    {"TH", "Þ"},
    {"th", "þ"},
    {"U", "ÙÚÛÜŨŪŬŮŰŲƯǓǕǗǙǛȔȖɄṲṴṶṸṺỤỦỨỪỬỮỰ"},
    {"u", "ùúûüũūŭůűųưǔǖǘǚǜȕȗṳṵṷṹṻụủứừửữự"},
    {"V", "ƲṼṾỼ"},
    {"v", "ṽṿỽ"},
    {"W", "ŴẀẂẄẆẈ"},
    {"w", "ŵẁẃẅẇẉẘ"},
    {"X", "ẊẌ"},
    {"x", "ẋẍ"},
    {"Y", "ÝŶŸƳȲɎẎỲỴỶỸỾ"},
    {"y", "ýÿŷƴȳɏẏẙỳỵỷỹỿ"},
    {"Z", "ŹŻŽƵȤẐẒẔ"},
    {"z", "źżžƶȥɀẑẓẕ"},
};

// Marks that belong to the letter before them (an accent typed after its letter).
bool isCombiningMark(char32_t code) {
    return (code >= 0x0300 && code <= 0x036F) || (code >= 0x1AB0 && code <= 0x1AFF) ||
           (code >= 0x1DC0 && code <= 0x1DFF) || (code >= 0x20D0 && code <= 0x20FF) ||
           (code >= 0xFE20 && code <= 0xFE2F);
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

const std::map<char32_t, std::string>& plainFormOfLetter() {
    static const std::map<char32_t, std::string> forms = [] {
        std::map<char32_t, std::string> m;
        for (const PlainRow& row : plainForms) {
            const std::string letters = row.letters;
            char32_t code = 0;
            for (std::size_t at = 0, n = 0; at < letters.size(); at += n) {
                n = sequence(letters, at, code);
                m.emplace(code, row.plain);
            }
        }
        return m;
    }();
    return forms;
}

// The plain form of one character in ASCII letters; "" for a mark that belongs to the
// letter before it; nothing when it has none.
std::optional<std::string> plainForm(char32_t code) {
    if (isCombiningMark(code)) return std::string();
    const auto& forms = plainFormOfLetter();
    auto found = forms.find(code);
    if (found == forms.end()) return std::nullopt;
    return found->second;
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
        std::optional<std::string> plain = plainForm(code);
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
