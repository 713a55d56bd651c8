// A fresh folder per test under the system's temporary directory, removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace kivo_test {

// Holds one directory for the object's lifetime and hands out paths below it.
class ScratchFolder {
  public:
    explicit ScratchFolder(const std::string& prefix) {
        // There is no current test info outside a running test, so construct this only there.
        std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        // A parameterized name such as "Reads/Short" would otherwise add a directory level.
        std::replace(test.begin(), test.end(), '/', '_');
        // Within one test, equal prefixes give the same path.
        path_ = std::filesystem::temp_directory_path() /
                (prefix + "-" + std::to_string(::getpid()) + "-" + test);
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    // A copy's destructor would delete the directory still in use by the original.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    void Write(const std::string& name, const std::string& bytes) const {
        // The temporary stream closes at the semicolon, so the bytes are flushed before Write
        // returns.
        std::ofstream(path_ / name, std::ios::binary) << bytes;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace kivo_test
