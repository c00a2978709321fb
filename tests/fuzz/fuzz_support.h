// Shared by the libFuzzer targets: a scratch directory of the process's own,
// emptied before every input, and a check that reports a broken property as
// a finding (libFuzzer saves the input that broke it).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "temp_dir.h"

namespace gz::fuzz {

[[noreturn]] inline void propertyBroken(const char* file, int line, const char* text);

// Aborts with the property's text, so the engine records a crash input.
#define GZ_FUZZ_CHECK(condition)                                      \
    do {                                                              \
        if (!(condition)) {                                           \
            gz::fuzz::propertyBroken(__FILE__, __LINE__, #condition); \
        }                                                             \
    } while (false)

// A directory that lives as long as the process, in memory where the host
// offers it (every input writes files, and a disk would slow the engine).
class ScratchDir {
public:
    ScratchDir() {
        namespace fs = std::filesystem;
        for (const fs::path& base : {fs::path("/dev/shm"), fs::temp_directory_path()}) {
            std::string pattern = (base / "gzorb-fuzz-XXXXXX").string();
            if (::mkdtemp(pattern.data()) != nullptr) {
                path_ = pattern;
                return;
            }
        }
        std::perror("gzorb fuzz: mkdtemp");
        std::abort();
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }

    // Removes everything the previous input left.
    void empty() const {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(path_, ec)) {
            std::filesystem::remove_all(entry.path(), ec);
        }
    }
    void write(const std::string& name, const Bytes& bytes) const { test::writeFileBytes(path_ + "/" + name, bytes); }
    // Empty when the file is missing.
    Bytes read(const std::string& name) const { return test::readFileBytes(path_ + "/" + name); }
    bool exists(const std::string& name) const { return std::filesystem::exists(path_ + "/" + name); }

private:
    std::string path_;
};

// One directory for the whole process; destroyed at exit.
inline const ScratchDir& scratch() {
    static const ScratchDir dir;
    return dir;
}

// The abort skips the destructors, so the scratch directory goes first.
[[noreturn]] inline void propertyBroken(const char* file, int line, const char* text) {
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, text);
    std::error_code ec;
    std::filesystem::remove_all(scratch().path(), ec);
    std::abort();
}

}  // namespace gz::fuzz
