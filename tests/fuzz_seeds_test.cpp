// The fuzzers' hand-kept seeds must stay real inputs of their kind: a seed the code has
// come to refuse sends its fuzzer off from nothing, and no fuzz run would say so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lesson/record.h"
#include "runtime/tune.h"

namespace {

std::vector<std::filesystem::path> seeds(const std::string& corpus) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(MULT_SOURCE_ROOT) + "/tests/fuzz/corpus/" + corpus))
        files.push_back(entry.path());
    return files;
}

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(FuzzSeeds, EveryRecordSeedIsAFieldTheRecordCodeWritesBack) {
    const auto files = seeds("record");
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        const std::string field = contents(file);
        EXPECT_EQ(lesson::encodeResults(lesson::decodeResults(field)), field) << file.filename();
    }
}

TEST(FuzzSeeds, EveryTuneSeedPlaysNotes) {
    const auto files = seeds("tune");
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) EXPECT_FALSE(rt::parseTune(contents(file)).notes.empty()) << file.filename();
}
