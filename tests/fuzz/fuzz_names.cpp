// The file-name and pattern helpers. A pattern matches a name exactly when
// the DOS rule says so: the pattern's "*" stands for any run of characters
// (none included), its "?" for exactly one, and every other character,
// including a "*" or "?" inside the name, matches itself regardless of
// letter case. A name is plain (stays in the directory) exactly when it is
// neither empty, "." nor ".." and holds no "/", "\" or NUL. The directory's
// listing and look-ups follow the same two rules.
//
// Input: the first byte splits the rest into a name and a pattern.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "sprite_loading.h"

namespace {

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Written from the rule, not from the matcher: a table of which suffix of
// the name each suffix of the pattern can match.
bool referenceMatch(const std::string& name, const std::string& pattern) {
    const std::size_t n = name.size();
    const std::size_t m = pattern.size();
    // can[i][j]: name from i matches pattern from j.
    std::vector<std::vector<char>> can(n + 1, std::vector<char>(m + 1, 0));
    can[n][m] = 1;
    for (std::size_t j = m; j-- > 0;) {
        can[n][j] = pattern[j] == '*' && can[n][j + 1];
    }
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;) {
            if (pattern[j] == '*') {
                can[i][j] = can[i][j + 1] || can[i + 1][j];
            } else if (pattern[j] == '?') {
                can[i][j] = can[i + 1][j + 1];
            } else {
                can[i][j] = upper(pattern[j]) == upper(name[i]) && can[i + 1][j + 1];
            }
        }
    }
    return can[0][0] != 0;
}

bool referencePlain(const std::string& name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](char c) { return c == '/' || c == '\\' || c == '\0'; });
}

std::string upperAll(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), upper);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // Both halves stay short: the reference is quadratic, and no DOS name is
    // anywhere near this long.
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t split = std::min<std::size_t>(data[0], rest.size());
    const std::string name = rest.substr(0, std::min<std::size_t>(split, 200));
    const std::string pattern = rest.substr(split, 200);

    GZ_FUZZ_CHECK(gz::Files::matchesPattern(name, pattern) == referenceMatch(name, pattern));
    GZ_FUZZ_CHECK(gz::Files::isPlainName(name) == referencePlain(name));

    const std::string withExtension = gz::withSpriteExtension(name);
    // The file's own name, after a folder part ("../x"), is what gets the
    // extension and names the set; an empty name stands for the standard
    // set and stays empty, as does a folder alone.
    const std::size_t lastSlash = name.rfind('/');
    const std::string filePart = lastSlash == std::string::npos ? name : name.substr(lastSlash + 1);
    const bool getsExtension = !filePart.empty() && filePart.find('.') == std::string::npos;
    GZ_FUZZ_CHECK(withExtension == (getsExtension ? name + ".GZB" : name));
    GZ_FUZZ_CHECK(gz::spriteSetNameOf(name) == gz::cp437FromUtf8(upperAll(filePart.substr(0, filePart.find('.')))));

    // The directory: a file made under the fuzzed name, if it is one, beside
    // two fixed ones. Look-ups never leave it and the listing is exactly the
    // matching names.
    const gz::fuzz::ScratchDir& dir = gz::fuzz::scratch();
    dir.empty();
    gz::Files files(dir.path());
    const gz::Bytes content = {'x'};
    // A name like the file layer's own temporaries (".gzorb-" and six
    // letters or digits) is taken for one a killed save left behind, and
    // the next write removes it.
    const bool looksTemporary = name.size() == 13 && name.rfind(".gzorb-", 0) == 0 &&
                                std::all_of(name.begin() + 7, name.end(),
                                            [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
    const bool made = static_cast<bool>(files.writeAtomic(name, content)) && !looksTemporary;
    GZ_FUZZ_CHECK(!made || referencePlain(name));
    GZ_FUZZ_CHECK(files.writeAtomic("A.GZB", content) && files.writeAtomic("*X.gzb", content));

    std::vector<std::string> onDisk;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        onDisk.push_back(entry.path().filename().string());
    }
    GZ_FUZZ_CHECK(onDisk.size() == (made && upperAll(name) != "A.GZB" && upperAll(name) != "*X.GZB" ? 3u : 2u));

    const std::optional<std::string> found = files.resolve(name);
    GZ_FUZZ_CHECK(!found || (referencePlain(name) && upperAll(*found) == upperAll(name)));
    GZ_FUZZ_CHECK(!made || (found && files.exists(name)));

    const std::optional<std::vector<std::string>> listed = files.list(pattern);
    GZ_FUZZ_CHECK(listed.has_value());
    std::vector<std::string> matching;
    for (const std::string& entry : onDisk) {
        if (referenceMatch(entry, pattern)) {
            matching.push_back(entry);
        }
    }
    // Sorted by name without regard to case.
    GZ_FUZZ_CHECK(std::is_sorted(listed->begin(), listed->end(),
                                 [](const std::string& a, const std::string& b) { return upperAll(a) < upperAll(b); }));
    std::vector<std::string> sortedListing = *listed;
    std::sort(sortedListing.begin(), sortedListing.end());
    std::sort(matching.begin(), matching.end());
    GZ_FUZZ_CHECK(sortedListing == matching);
    return 0;
}
