/*
 * Prepares the state a program inherits and runs the program on it, without a window. The block
 * left by a real run of start is the base; packageBlock adds the menu's pictures and a student,
 * then encodes it again. runProgram gives the finished block to the platform before the machine
 * starts.
 */
#include "tools/package_run.h"

#include <stdexcept>

#include "menu/menu.h"
#include "runtime/runtime.h"
#include "start/start.h"

namespace packagerun {

std::vector<uint8_t> startBlock() {
    // Start runs on the first call only and later calls copy its block; if it throws, the next
    // call tries again.
    static const std::vector<uint8_t> afterStart = [] {
        rt::HeadlessPlatform p;
        rt::RunEnd end = p.run([&] {
            rt::startMachine(p, "start");
            start::runStart();
        });
        if (end.why != rt::RunEnd::Why::handOver) throw std::runtime_error("start did not hand over");
        return end.block;
    }();
    return afterStart;
}

std::vector<uint8_t> packageBlock(const std::string& studentName, const std::string& studentKey) {
    rt::HeadlessPlatform p;
    p.setBlock(startBlock());
    rt::startMachine(p, "menu");
    // The menu itself is not run, so no keys are needed: its pictures are built and the student is
    // filled in directly.
    menu::buildMenuPictures();
    rt::shared().studentName = studentName;
    rt::shared().studentKey = studentKey;
    rt::HandOverBlock block;
    block.values = rt::shared();
    block.pixels = rt::screen().pixels();
    block.cursorRow = rt::cursorRow();
    block.cursorColumn = rt::cursorColumn();
    return rt::encodeHandOver(block);
}

rt::RunEnd runProgram(rt::HeadlessPlatform& platform, const std::string& name, void (*program)(),
                      std::vector<uint8_t> block) {
    platform.setBlock(std::move(block));
    return platform.run([&] {
        rt::startMachine(platform, name);
        program();
    });
}

}  // namespace packagerun
