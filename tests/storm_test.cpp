// Long random key storms of every kind at every program: each run ends by running out of
// keys, by a hand-over or by leaving the package, never by a crash or a hang, and
// scores.DAT stays well-formed with every record that was there before.
#include <gtest/gtest.h>

#include <strings.h>

#include <random>

#include "package/entries.h"
#include "runtime/runtime.h"
#include "tests/support/case_names.h"
#include "tests/support/package.h"
#include "tests/support/scores_file.h"
#include "tests/support/screen_reader.h"
#include "tests/support/temp_dir.h"

namespace {

using testkit::PrintTo;

using testkit::scoresRecord;

// Every program of the package.
using Program = package::Entry;
const auto& programs = package::entries;

const Program* find(const std::string& name) {
    for (const Program& p : programs)
        if (strcasecmp(p.name, name.c_str()) == 0) return &p;
    return nullptr;
}

// Every kind of key a child can press, the ones the programs answer most often first.
std::vector<rt::KeyText> keyKinds() {
    std::vector<rt::KeyText> kinds = {"\r", "\x1b", "\b", " ", "y", "n", "Y", "N"};
    for (char c = '0'; c <= '9'; ++c) kinds.push_back(std::string(1, c));
    for (char c : std::string("aqzAQZ.,;-=!/")) kinds.push_back(std::string(1, c));
    for (int scan : {rt::scanLeft, rt::scanRight, rt::scanDelete, 59, 60, 68, 72, 80, 71, 79})
        kinds.push_back(rt::extendedKey(scan));
    return kinds;
}

void expectWellFormed(const std::string& file, const std::string& before) {
    ASSERT_EQ(file.size() % 54, 0u);
    for (std::size_t at = 0; at < file.size(); at += 54) {
        for (std::size_t i = 22; i < 54; ++i) ASSERT_TRUE(file[at + i] >= '0' && file[at + i] <= '9') << at;
        for (std::size_t i = 0; i < 22; ++i) ASSERT_GE(static_cast<unsigned char>(file[at + i]), 32u) << at;
    }
    // Every record there before keeps its keys in its place; only Kim's own may change.
    for (std::size_t at = 0; at < before.size(); at += 54) {
        ASSERT_EQ(file.substr(at, 22), before.substr(at, 22));
        if (before.substr(at, 22) != scoresRecord("Room 4", "Kim", "").substr(0, 22)) {
            EXPECT_EQ(file.substr(at, 54), before.substr(at, 54));
        }
    }
}

class PackageKeyStormTest : public ::testing::TestWithParam<std::tuple<Program, int>> {};

TEST_P(PackageKeyStormTest, EndsCleanlyAndKeepsTheRecords) {
    auto [program, seed] = GetParam();
    testkit::TemporaryWorkingDirectory dir;
    const std::string before = scoresRecord("Room 2", "Ana", std::string(32, '1')) +
                               scoresRecord("Room 4", "Kim", std::string(32, '0')) +
                               scoresRecord("Room 5", "Lee", "12345678901234567890123456789012");
    dir.write("scores.DAT", before);
    const auto kinds = keyKinds();
    std::mt19937 chance(uint32_t(seed) * 7919u);
    // Favour the keys that move a lesson on, so storms reach deep into every program.
    std::vector<double> weights(kinds.size(), 1.0);
    for (std::size_t i = 0; i < 4; ++i) weights[i] = 6.0;
    for (std::size_t i = 8; i < 18; ++i) weights[i] = 4.0;
    std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
    rt::HeadlessPlatform platform;
    for (int i = 0; i < 3000; ++i) platform.type(kinds[pick(chance)], (chance() % 8 == 0) ? 0.3 : 0.0);
    platform.setTimeLimit(48 * 3600.0);
    // The storm follows the package from program to program, and starts it again when a
    // child leaves it, until every key has been pressed.
    const Program* current = &program;
    std::vector<uint8_t> block = testkit::packageBlock();
    int runs = 0;
    for (; runs < 500 && platform.keysLeft() > 0; ++runs) {
        rt::RunEnd end = testkit::runProgram(platform, current->name, current->run, block);
        ASSERT_NE(end.why, rt::RunEnd::Why::timeLimit) << current->name << "\n" << testkit::screenText(rt::screen());
        if (end.why == rt::RunEnd::Why::outOfKeys) break;
        if (end.why == rt::RunEnd::Why::exited) {
            ASSERT_EQ(end.status, 0) << current->name;
            current = find("start");
            block.clear();
            continue;
        }
        ASSERT_TRUE(rt::decodeHandOver(end.block)) << current->name << " to " << end.program;
        current = find(end.program);
        ASSERT_NE(current, nullptr) << end.program;
        block = end.block;
    }
    EXPECT_EQ(platform.keysLeft(), 0u);
    RecordProperty("runs", runs);
    expectWellFormed(dir.read("scores.DAT"), before);
}

std::string stormName(const ::testing::TestParamInfo<std::tuple<Program, int>>& info) {
    return std::string(std::get<0>(info.param).name) + "_seed" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Programs, PackageKeyStormTest,
                         ::testing::Combine(::testing::ValuesIn(programs), ::testing::Range(1, 9)), stormName);

}  // namespace
