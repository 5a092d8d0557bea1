#pragma once

#include "DbTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace dbtest {

// A fresh demo database on the back end of the test's parameter, with a
// data-layer connection to it.
class DemoDatabase : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    void SetUp() override
    {
        db = ldxtest::makeDatabase(GetParam(), ldxtest::Contents::Demo);
        ASSERT_TRUE(db);
        c = openAdo(*db);
    }
    std::unique_ptr<ldxtest::TestDatabase> db;
    std::unique_ptr<ado::Connection> c;
};

} // namespace dbtest
