// Writes the hand-over fuzzer's seeds from the encoder as built, so that the seeds are
// always blocks today's decoder takes: the one `start` leaves, and the ones `menu` leaves
// for two students, screen and word lists included.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "runtime/handover.h"
#include "tools/package_run.h"

namespace {

bool writeSeed(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    if (!rt::decodeHandOver(bytes)) {
        std::cerr << "fuzz_seeds: the " << name << " block does not decode\n";
        return false;
    }
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) std::cerr << "fuzz_seeds: could not write " << folder << "/" << name << "\n";
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds FOLDER\n";
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = writeSeed(folder, "start", packagerun::startBlock());
    ok = writeSeed(folder, "kim-room-4", packagerun::packageBlock("Kim", "Room 4")) && ok;
    ok = writeSeed(folder, "ada-class-3b", packagerun::packageBlock("Ada", "Class 3b")) && ok;
    return ok ? 0 : 1;
}
