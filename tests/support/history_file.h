// history.csv (or facts.csv) as a test reads it: the header, then each line cut at its commas (the lines
// of these tests hold no quoted fields), so that a test compares field by field.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace testkit {

inline const char* historyHeaderLine = "time,class,name,program,option,problems,right,seconds,missed";
inline const char* factsHeaderLine = "time,class,name,program,option,problem,answer,right,ms";

// The lines after the header, each as its fields; a missing header or a line not ended by
// CRLF fails the test.
inline std::vector<std::vector<std::string>> historyLines(const std::string& bytes,
                                                          const char* headerLine = historyHeaderLine) {
    std::vector<std::vector<std::string>> lines;
    std::size_t start = 0;
    bool header = true;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "a line without CRLF: " << bytes.substr(start);
        if (end == std::string::npos) break;
        std::string line = bytes.substr(start, end - start);
        start = end + 2;
        if (header) {
            EXPECT_EQ(line, headerLine);
            header = false;
            continue;
        }
        std::vector<std::string> fields(1);
        for (char c : line) {
            if (c == ',') fields.emplace_back();
            else fields.back() += c;
        }
        lines.push_back(fields);
    }
    return lines;
}

// Checks one line of a scored lesson: the time a local time with its offset, the seconds a
// whole number no larger than `atMostSeconds`, the other fields exactly.
inline void expectLessonLine(const std::vector<std::string>& fields, const std::vector<std::string>& expected,
                             double atMostSeconds) {
    ASSERT_EQ(fields.size(), 9u);
    EXPECT_TRUE(std::regex_match(fields[0], std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)"))) << fields[0];
    EXPECT_EQ(std::vector<std::string>(fields.begin() + 1, fields.begin() + 7),
              std::vector<std::string>(expected.begin(), expected.begin() + 6));
    EXPECT_TRUE(std::regex_match(fields[7], std::regex(R"(\d+)"))) << fields[7];
    EXPECT_LE(std::stod(fields[7]), atMostSeconds + 0.5);
    EXPECT_EQ(fields[8], expected[6]) << "missed";
}

}  // namespace testkit
