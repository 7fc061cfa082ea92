// Readable parameterised cases: gtest prints a case through PrintTo and names its test
// with caseName, instead of showing its raw bytes and a number. A case struct with a
// `name` prints as that name; any other case struct gets a PrintTo of its own, and
// caseName makes the test's name from what it prints.
//
// In a test file's own namespace: `using testkit::PrintTo;`, then
// INSTANTIATE_TEST_SUITE_P(Cases, Suite, values, testkit::caseName);
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>

namespace testkit {

template <class Case>
concept NamedCase = requires(const Case& c) { std::string_view(c.name); };

template <NamedCase Case>
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// A case's printed form as a test name: letters and digits kept, the signs that tell
// cases apart spelled out ("-5" is minus_5, "menu " menu_blank), other runs of
// characters one '_'.
struct CaseName {
    template <class Info>
    std::string operator()(const Info& info) const {
        const std::string printed = ::testing::PrintToString(info.param);
        std::string name;
        auto word = [&](const char* w) {
            if (!name.empty() && name.back() != '_') name += '_';
            name += w;
            name += '_';
        };
        for (std::size_t i = 0; i < printed.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(printed[i]);
            if (std::isalnum(c)) name += char(c);
            else if (c == '-') word("minus");
            else if (c == '.') word("point");
            else if (c == '/') word("slash");
            else if (c == '%') word("percent");
            else if (c == ' ' && (i == 0 || i + 1 == printed.size())) word("blank");
            else if (!name.empty() && name.back() != '_') name += '_';
        }
        while (!name.empty() && name.back() == '_') name.pop_back();
        return name.empty() ? "empty" : name;
    }
};
inline constexpr CaseName caseName{};

}  // namespace testkit
