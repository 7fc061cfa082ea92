// A fresh machine on the headless platform for every test.
#pragma once

#include <gtest/gtest.h>

#include "runtime/platform/headless/headless.h"
#include "runtime/runtime.h"
#include "tests/support/screen_reader.h"

namespace testkit {

class MachineTest : public ::testing::Test {
protected:
    void SetUp() override { rt::startMachine(platform, "test"); }
    std::string row(int r) const { return rowText(rt::screen(), r); }

    rt::HeadlessPlatform platform;
};

}  // namespace testkit
