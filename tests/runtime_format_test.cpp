/*
 * Checks how the runtime turns numbers into text and text into numbers, one table of cases for
 * each conversion. Free printing, printing through a # format and reading a number from text are
 * tested separately. Each case type has its own PrintTo, so a failure shows the case in readable
 * form.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/format.h"
#include "tests/support/case_names.h"

namespace {

using testkit::PrintTo;

struct NumberCase {
    double value;
    const char* text;
};
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.text; }

class RuntimeNumberTextTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(RuntimeNumberTextTest, SignPositionThenShortestDigits) {
    EXPECT_EQ(rt::numberText(GetParam().value), GetParam().text);
    // The printed form is the same text with one blank after it.
    EXPECT_EQ(rt::printedNumber(GetParam().value), std::string(GetParam().text) + " ");
}

// A number that isn't negative has a blank where the minus would stand, and the zero before the
// point is dropped. Seven digits are kept: a third ends after seven, and 12345678 is rounded and
// moves to an exponent.
INSTANTIATE_TEST_SUITE_P(Cases, RuntimeNumberTextTest,
                         ::testing::Values(NumberCase{5, " 5"}, NumberCase{-5, "-5"}, NumberCase{0, " 0"},
                                           NumberCase{100, " 100"}, NumberCase{989901, " 989901"},
                                           NumberCase{0.5, " .5"}, NumberCase{-0.25, "-.25"},
                                           NumberCase{1.5, " 1.5"}, NumberCase{1234567, " 1234567"},
                                           NumberCase{1.0 / 3, " .3333333"},
                                           NumberCase{12345678, " 1.234568E+07"}), testkit::caseName);

struct FormatCase {
    const char* format;
    double value;
    const char* text;
};
// The value in the format, each # written as d: "6.5 in dd".
void PrintTo(const FormatCase& c, std::ostream* os) {
    std::string format = c.format;
    std::replace(format.begin(), format.end(), '#', 'd');
    *os << c.value << " in " << format;
}

class RuntimeFormatNumberTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(RuntimeFormatNumberTest, RightAlignedWithPercentOnOverflow) {
    EXPECT_EQ(rt::formatNumber(GetParam().format, GetParam().value), GetParam().text);
}

// The width is the length of the format, its comma included. A number that doesn't fit keeps all
// its digits behind a %, so 123 in two places becomes "%123". One comma in the format groups every
// three digits, as in 9,899,901, and 6.5 rounds up to 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, RuntimeFormatNumberTest,
    ::testing::Values(FormatCase{"##", 7, " 7"}, FormatCase{"##", 0, " 0"}, FormatCase{"##", 81, "81"},
                      FormatCase{"##", 123, "%123"}, FormatCase{"##", 6.5, " 7"},
                      FormatCase{"####", 12, "  12"}, FormatCase{"####", 12345, "%12345"},
                      FormatCase{"#,###", 45, "   45"}, FormatCase{"#,###", 1234, "1,234"},
                      FormatCase{"#,######", 12345, "  12,345"}, FormatCase{"#,#######", 9899901, "9,899,901"},
                      FormatCase{"#,###", 999, "  999"}, FormatCase{"#,###", 123456, "%123,456"}), testkit::caseName);

struct ParseCase {
    const char* text;
    double value;
};
void PrintTo(const ParseCase& c, std::ostream* os) { *os << "text " << c.text; }

class RuntimeTextNumberTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(RuntimeTextNumberTest, LeadingNumberOrZero) { EXPECT_DOUBLE_EQ(rt::textNumber(GetParam().text), GetParam().value); }

// Reading stops at the first character that can't continue the number, so "12,345" gives 12 and
// "1.5x" gives 1.5. Text without a number at its start gives 0 and no error.
INSTANTIATE_TEST_SUITE_P(Cases, RuntimeTextNumberTest,
                         ::testing::Values(ParseCase{"12", 12}, ParseCase{" 5", 5}, ParseCase{"-7", -7},
                                           ParseCase{"", 0}, ParseCase{"abc", 0}, ParseCase{"07", 7},
                                           ParseCase{"1.5x", 1.5}, ParseCase{"\r", 0}, ParseCase{"12,345", 12},
                                           ParseCase{"b.sp", 0}, ParseCase{".25", 0.25}), testkit::caseName);

}  // namespace
