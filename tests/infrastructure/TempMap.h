/*
 * Gives a test its own folder on disk, with helpers that write and read files by a path relative
 * to it. The constructor makes the folder and the destructor deletes it, so the object has to
 * outlive the use of its files.
 */
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zr::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempMap {
  public:
    TempMap() {
        static std::atomic<int> volgnummer{0};
        // The process id keeps test programs running side by side apart, the counter the folders
        // within one process.
        path_ = std::filesystem::temp_directory_path() /
                ("zr-infra-" + std::to_string(::getpid()) + "-" + std::to_string(volgnummer++));
        std::filesystem::create_directories(path_);
    }
    ~TempMap() {
        // The error_code overload reports a failure without throwing; an exception leaving a
        // destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempMap(const TempMap&) = delete;
    TempMap& operator=(const TempMap&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    void Schrijf(const std::filesystem::path& relative, const std::string& inhoud) const {
        const std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << inhoud;
    }

    std::string Lees(const std::filesystem::path& relative) const {
        std::ifstream in(path_ / relative, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

  private:
    std::filesystem::path path_;
};

}  // namespace zr::test
