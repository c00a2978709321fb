// A fresh directory per test, removed afterwards, for file tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <cstdlib>
#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include "platform/files.h"

namespace gz::test {

// A whole file's bytes, for fixtures that set up or inspect files.
inline void writeFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
// Empty when the file is missing.
inline Bytes readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gzorb-test-XXXXXX").string();
#ifdef _WIN32
        // No mkdtemp: a folder that did not exist is made, or the next name.
        static unsigned counter = 0;
        for (int attempt = 0; path_.empty(); ++attempt) {
            std::error_code ec;
            const std::string name =
                pattern.substr(0, pattern.size() - 6) + std::to_string(::_getpid()) + "-" + std::to_string(++counter);
            if (std::filesystem::create_directory(name, ec)) {
                path_ = name;
            } else if (ec || attempt > 1000) {
                throw std::runtime_error("cannot make a temporary directory");
            }
        }
#else
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary directory");
        }
        path_ = pattern;
#endif
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }

    void write(const std::string& name, const std::string& content) const {
        std::ofstream(path_ + "/" + name, std::ios::binary) << content;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path_ + "/" + name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    void writeBytes(const std::string& name, const Bytes& bytes) const { writeFileBytes(path_ + "/" + name, bytes); }
    // Empty when the file is missing.
    Bytes readBytes(const std::string& name) const { return readFileBytes(path_ + "/" + name); }

private:
    std::string path_;
};

}  // namespace gz::test
