// Spin points wait while their marker file exists.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "Foundation/SpinFile.h"
#include "TempDirectory.h"

TEST(SpinFileTest, WaitsWhileTheMarkerExists) {
    static TempDirectory* dir = new TempDirectory();  // spinning stays enabled for the process
    SpinFile::enable(dir->path.c_str());
    ASSERT_TRUE(SpinFile::isEnabled());
    SpinFile::enable(dir->path.c_str());  // the same directory again is harmless

    const auto start = std::chrono::steady_clock::now();
    // With no marker file, spin returns at once, well under 100 ms.
    SpinFile::spin("absent");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));

    const std::string marker = *dir / "Error::criticalExit";
    std::ofstream(marker) << "";
    // Another thread removes the marker after 150 ms, so spin must block at least that long.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        std::remove(marker.c_str());
    });
    const auto before = std::chrono::steady_clock::now();
    SpinFile::spin("Error::criticalExit");
    const auto waited = std::chrono::steady_clock::now() - before;
    release.join();
    EXPECT_GE(waited, std::chrono::milliseconds(150));

    // A name cannot leave the spin directory.
    std::ofstream(*dir / ".._x") << "";
    std::thread release2([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        std::remove((*dir / ".._x").c_str());
    });
    const auto before2 = std::chrono::steady_clock::now();
    SpinFile::spin("../x");
    release2.join();
    EXPECT_GE(std::chrono::steady_clock::now() - before2, std::chrono::milliseconds(100));
}

TEST(SpinFileDeathTest, AnotherDirectoryIsAFatalError) {
    // The threadsafe style runs the statement in a fresh process. Enabling a second directory
    // fails a check, which exits with 127 and prints the failed condition.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDirectory first;
    TempDirectory second;
    EXPECT_EXIT(
        {
            SpinFile::enable(first.path.c_str());
            SpinFile::enable(second.path.c_str());
        },
        testing::ExitedWithCode(127), "! enabled \\|\\| directory == newDirectory");
}
