#pragma once
// A fresh headless platform for every test (PlatformHeadless.h); a fixture
// that owns objects registered with the platform frees them in its own
// TearDown before calling this one.
#include <gtest/gtest.h>

#include "VORN_RT/platform/PlatformHeadless.h"

class THeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformStart(TPlatformKind::Headless);
        h = PlatformHeadless();
        ASSERT_NE(h, nullptr);
    }
    void TearDown() override { PlatformShutdown(); }
    THeadlessPlatform* h = nullptr;
};
