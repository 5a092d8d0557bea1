// Shared main of every test executable: an offscreen QApplication, a fixed
// time zone, and no application at all when gtest only lists the tests
// (test discovery runs the binary without the tests' environment).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    if (!std::getenv("TZ"))
        setenv("TZ", "Europe/Berlin", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    auto app = std::make_unique<QApplication>(argc, argv);
    return RUN_ALL_TESTS();
}
