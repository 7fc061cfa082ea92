/*
 * Drives one program with a reproducible stream of pseudo-random keys and condenses the outcome
 * into one line of text for comparison. The seed fixes the key stream, entryOf turns the name into
 * the function to run, and the program decides which block it receives. Bulky results pass through
 * Hash and appear in hexadecimal, while counts and the ending stay readable and show where two
 * runs parted. The two data files are read from the working directory after the run, so leftovers
 * there can change the result.
 */
#include "tests/support/fresh_state.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

#include "longprod/longprod.h"
#include "menu/menu.h"
#include "pointprod/pointprod.h"
#include "runtime/runtime.h"
#include "start/start.h"
#include "tests/support/package.h"
#include "timesdrill/timesdrill.h"
#include "worksheets/factsheet.h"
#include "worksheets/prodsheet.h"

namespace testkit {

namespace {

// Each byte is xored in before a multiplication that wraps modulo 2^64, so byte order matters.
// Lengths are not mixed in: adding "ab" then "c" gives the same value as "a" then "bc".
struct Hash {
    uint64_t value = 1469598103934665603ull;
    void add(const void* bytes, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            value ^= static_cast<const uint8_t*>(bytes)[i];
            value *= 1099511628211ull;
        }
    }
    void add(const std::string& s) { add(s.data(), s.size()); }
    void add(double v) { add(&v, sizeof v); }
};

std::string hex(const Hash& h) {
    // A stream of its own keeps std::hex from turning the summary's decimal counts into
    // hexadecimal.
    std::ostringstream s;
    s << std::hex << h.value;
    return s.str();
}

// `dropFirstField`: each line's first field (history.csv's time of day, from the machine's
// own clock) is left out.
std::string fileHash(const std::string& path, bool dropFirstField = false) {
    std::ifstream in(path, std::ios::binary);
    // "none" can't equal a hash, as it holds letters that are not hexadecimal digits; an empty
    // file gives the starting value instead.
    if (!in) return "none";
    Hash h;
    for (std::string line; std::getline(in, line);) {
        std::size_t comma = line.find(',');
        // The comma stays: "10:00,Kim" is hashed as ",Kim", and a line without a comma is hashed
        // whole.
        h.add(dropFirstField && comma != std::string::npos ? line.substr(comma) : line);
        // getline strips the newline; putting it back keeps a moved line break visible in the
        // hash.
        h.add("\n");
    }
    return hex(h);
}

void (*entryOf(const std::string& program))() {
    struct Entry {
        const char* name;
        void (*run)();
    };
    static const Entry entries[] = {
        {"start", start::runStart},
        {"menu", menu::runMenu},
        {"longprod", longprod::runLongprod},
        {"pointprod", pointprod::runPointprod},
        {"timesdrill", timesdrill::runTimesdrill},
        {"factsheet", factsheet::runFactsheet},
        {"prodsheet", prodsheet::runProdsheet},
    };
    for (const Entry& e : entries)
        if (program == e.name) return e.run;
    throw std::invalid_argument("no program " + program);
}

}  // namespace

std::string programRunSummary(const std::string& program, int seed) {
    std::vector<rt::KeyText> kinds = {"\r", "\x1b", "\b", " ", "y", "n", "1", "2", "3", "4", "5", "9", "0", "a"};
    for (int scan : {rt::scanLeft, rt::scanRight}) kinds.push_back(rt::extendedKey(scan));
    std::mt19937 chance(uint32_t(seed) * 2654435761u);
    rt::HeadlessPlatform platform;
    for (int i = 0; i < 400; ++i) platform.type(kinds[chance() % kinds.size()], chance() % 6 == 0 ? 0.4 : 0.0);
    platform.setTimeLimit(8 * 3600.0);
    rt::RunEnd end = runProgram(platform, program, entryOf(program),
                                program == "start"  ? std::vector<uint8_t>{}
                                : program == "menu" ? startBlock()
                                                    : packageBlock());

    Hash frame, notes, jobs, block;
    frame.add(platform.lastFrame().pixels().data(), platform.lastFrame().pixels().size());
    for (const auto& n : platform.notes()) {
        notes.add(n.startSeconds);
        notes.add(n.frequencyHz);
    }
    // The streams run together in one hash, so the job count in the summary is what shows a
    // different split.
    for (const rt::PrintJob& j : platform.printJobs()) jobs.add(j.stream);
    block.add(end.block.data(), end.block.size());
    std::ostringstream s;
    s << program << " seed " << seed << ": ended " << int(end.why) << " " << end.program << " " << end.status << ", "
      << platform.framesPresented() << " frames, last " << hex(frame) << ", " << platform.notes().size() << " notes "
      << hex(notes) << ", " << platform.printJobs().size() << " jobs " << hex(jobs) << ", block " << hex(block)
      << ", keys left " << platform.keysLeft() << ", at " << platform.now() << " s, scores.DAT "
      << fileHash("scores.DAT") << ", history.csv " << fileHash("history.csv", true);
    return s.str();
}

}  // namespace testkit
