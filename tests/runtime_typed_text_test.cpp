// Typed text as the keys the programs read: letters outside ASCII by their plain form.
#include <gtest/gtest.h>

#include <clocale>

#include "runtime/platform/typed_text.h"
#include "runtime/runtime.h"
#include "tests/support/machine_fixture.h"

namespace {

using Keys = std::vector<rt::KeyText>;
// Stands in the tables below for one whole character without a plain form, or for bytes that are
// not UTF-8, so a test can count how many keys come out and not only that some do.
const rt::KeyText foreign = rt::keyWithoutAsciiForm;

struct TextCase {
    const char* what;
    std::string utf8;
    Keys keys;
};

TEST(RuntimeTypedTextTest, LettersTakeTheirPlainFormAndAnythingElseIsOneForeignKey) {
    // The program's own locale is the plain C one, as on any machine that sets none.
    std::setlocale(LC_ALL, "C");
    // Literals such as "a\xff" "b" are split because a hex escape takes in every hex digit after
    // it: unsplit, \xffb would be a single escape too large for a char. The bytes \xe2\x82 begin a
    // three-byte sequence, and the two together must give one foreign key, with the x after them
    // kept.
    const TextCase cases[] = {
        {"ASCII as it is", "Ann 4!", {"A", "n", "n", " ", "4", "!"}},
        {"acute", "Jos\u00e9", {"J", "o", "s", "e"}},
        {"diaeresis", "Zo\u00eb", {"Z", "o", "e"}},
        {"capitals keep their case", "\u00c9MILE", {"E", "M", "I", "L", "E"}},
        {"sharp s is two letters", "\u00df", {"s", "s"}},
        {"slashed o", "\u00f8\u00d8", {"o", "O"}},
        {"ligature", "\u00c6", {"A", "E"}},
        {"stroke and ogonek", "\u0141\u0105", {"L", "a"}},
        {"thorn", "\u00fe", {"t", "h"}},
        {"a name with a slashed o", "S\u00f8ren", {"S", "o", "r", "e", "n"}},
        {"letters with two marks", "Nguy\u1ec5n", {"N", "g", "u", "y", "e", "n"}},
        {"comma below and caron", "\u0218tef\u0103ni\u021b\u0103", {"S", "t", "e", "f", "a", "n", "i", "t", "a"}},
        {"a mark alone is no key", "\u0301", {}},
        {"a mark typed after its letter goes with it", "e\u0301", {"e"}},
        {"Cyrillic has no plain form here", "\u042f\u043d\u0430", {foreign, foreign, foreign}},
        {"nor Greek", "\u03b1", {foreign}},
        {"nor a Chinese character", "\u4e2d", {foreign}},
        {"a sign that is no letter", "\u20ac", {foreign}},
        {"nor a fraction", "\u00bd", {foreign}},
        {"a byte that is no UTF-8",
         "a\xff"
         "b",
         {"a", foreign, "b"}},
        {"a sequence cut short", "\xc3", {foreign}},
        {"a sequence cut short before ASCII",
         "\xe2\x82"
         "x",
         {foreign, "x"}},
    };
    for (const TextCase& c : cases) EXPECT_EQ(rt::keysFromText(c.utf8), c.keys) << c.what;
}

TEST(RuntimeTypedTextTest, TheHeadlessPlatformTypesTextAsTheWindowDoes) {
    rt::HeadlessPlatform platform;
    rt::startMachine(platform, "test");
    platform.typeText("Zo\u00eb\u044f\r");
    // Declared outside the run and captured by reference, so the keys gathered are still there
    // once the run has been ended from within.
    Keys got;
    platform.run([&] {
        // The loop has no exit of its own: the platform ends the run when the typed keys are used
        // up. An empty pollKey means no key was waiting and is not stored.
        for (;;)
            if (rt::KeyText k = rt::pollKey(); !k.empty()) got.push_back(k);
    });
    EXPECT_EQ(got, (Keys{"Z", "o", "e", foreign, "\r"}));
}

}  // namespace
