#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace gz {
namespace fs = std::filesystem;

namespace {

std::string upper(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool writeAll(int fd, const Bytes& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

Files::Files(std::string directory) : directory_(std::move(directory)) {}

bool Files::isPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool Files::matchesPattern(const std::string& name, const std::string& pattern) {
    // Iterative wildcard match with backtracking to the last '*'.
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t starP = std::string::npos;
    std::size_t starN = 0;
    auto same = [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
    };
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

std::string Files::pathOf(const std::string& entry) const { return directory_ + "/" + entry; }

std::optional<std::string> Files::resolve(const std::string& name) const {
    if (!isPlainName(name)) {
        return std::nullopt;
    }
    std::error_code ec;
    if (fs::exists(fs::symlink_status(pathOf(name), ec))) {
        return name;
    }
    const std::string wanted = upper(name);
    std::optional<std::string> found;
    for (fs::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        // Several spellings may match on a case-sensitive disk; the first by
        // name is the one a listing would show first.
        if (upper(entry) == wanted && (!found || entry < *found)) {
            found = entry;
        }
    }
    return found;
}

bool Files::exists(const std::string& name) const {
    auto entry = resolve(name);
    if (!entry || !isRegularFile(pathOf(*entry))) {
        return false;
    }
    return ::access(pathOf(*entry).c_str(), R_OK) == 0;
}

std::optional<Bytes> Files::read(const std::string& name, std::size_t maxBytes) const {
    auto entry = resolve(name);
    if (!entry || !isRegularFile(pathOf(*entry))) {
        return std::nullopt;
    }
    std::ifstream in(pathOf(*entry), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    Bytes content;
    std::istreambuf_iterator<char> it(in);
    for (const std::istreambuf_iterator<char> end; it != end && content.size() < maxBytes; ++it) {
        content.push_back(static_cast<std::uint8_t>(*it));
    }
    if (in.bad()) {
        return std::nullopt;
    }
    return content;
}

bool Files::writeAtomic(const std::string& name, const Bytes& content) {
    if (!isPlainName(name)) {
        return false;
    }
    const std::string target = resolve(name).value_or(name);
    std::error_code ec;
    if (fs::is_directory(pathOf(target), ec)) {
        return false;
    }
    if (diskLimit_ && content.size() > *diskLimit_) {
        return false;
    }
    std::string tempPath = pathOf(".gzorb-XXXXXX");
    int fd = ::mkstemp(tempPath.data());
    if (fd < 0) {
        return false;
    }
    bool ok = writeAll(fd, content) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    // mkstemp makes the file private; a saved file should carry the usual
    // permissions the user's umask gives.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(tempPath.c_str(), 0666 & ~mask);
    if (ok && std::rename(tempPath.c_str(), pathOf(target).c_str()) == 0) {
        return true;
    }
    ::unlink(tempPath.c_str());
    return false;
}

bool Files::remove(const std::string& name) {
    auto entry = resolve(name);
    if (!entry || !isRegularFile(pathOf(*entry))) {
        return false;
    }
    return ::unlink(pathOf(*entry).c_str()) == 0;
}

std::optional<std::vector<std::string>> Files::list(const std::string& pattern) const {
    std::error_code ec;
    fs::directory_iterator it(directory_, ec);
    if (ec) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            return std::nullopt;
        }
        std::string entry = it->path().filename().string();
        if (matchesPattern(entry, pattern) && isRegularFile(pathOf(entry))) {
            names.push_back(entry);
        }
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        std::string ua = upper(a);
        std::string ub = upper(b);
        return ua != ub ? ua < ub : a < b;
    });
    return names;
}

std::uint64_t Files::freeBytes() const {
    struct statvfs st {};
    if (::statvfs(directory_.c_str(), &st) != 0) {
        return 0;
    }
    std::uint64_t free = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
    if (diskLimit_) {
        free = std::min(free, *diskLimit_);
    }
    return free;
}

std::string Files::directoryPath() const {
    std::error_code ec;
    fs::path p = fs::absolute(directory_, ec);
    if (ec) {
        return directory_;
    }
    std::string normal = p.lexically_normal().string();
    // "/x/." normalises to "/x/"; a listing names the directory without it.
    if (normal.size() > 1 && normal.back() == '/') {
        normal.pop_back();
    }
    return normal;
}

}  // namespace gz
