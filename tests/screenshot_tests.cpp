// The docs' pictures are what the headless scripts beside them make today:
// every script still runs, writes every picture it names, and each is the
// committed one pixel for pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/png.h"
#include "temp_dir.h"

namespace gz {
namespace {

namespace fs = std::filesystem;

// Text rows that name the folder a run happens in, which differs from run
// to run; the rest of those pictures must match.
#ifndef _WIN32
struct FolderRow {
    const char* picture;
    int row;
};
constexpr FolderRow kFolderRows[] = {{"designer-files.png", 10}};

void blankRow(Page& page, int row) {
    for (int y = 14 * (row - 1); y < 14 * row; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            page[static_cast<std::size_t>(y * kScreenWidth + x)] = 0;
        }
    }
}
#endif

TEST(Screenshots, EveryScriptStillMakesTheCommittedPictures) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: the script runs in a POSIX shell (tests/windows/run compares Windows' pictures)";
#else
    const fs::path source = fs::path(GZORB_TEST_DATA).parent_path().parent_path();
    const fs::path committed = source / "docs" / "screenshots";
    const test::TempDir out;
    const std::string command = (source / "scripts" / "make-screenshots").string() + " '" + GZORB_BINARY_DIR + "' '" +
                                out.path() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << "a script failed or did not write a picture it names";

    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out.path())) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const std::string name = entry.path().lexically_relative(out.path()).generic_string();
        SCOPED_TRACE(name);
        std::optional<Page> made = readPagePng(entry.path().string());
        std::optional<Page> kept = readPagePng((committed / name).string());
        ASSERT_TRUE(made.has_value());
        ASSERT_TRUE(kept.has_value()) << "not committed in docs/screenshots";
        for (const FolderRow& varying : kFolderRows) {
            if (name == varying.picture) {
                blankRow(*made, varying.row);
                blankRow(*kept, varying.row);
            }
        }
        if (*made != *kept) {
            const fs::path actual = fs::path(GZORB_BINARY_DIR) / (entry.path().stem().string() + "-ACTUAL.png");
            fs::copy_file(entry.path(), actual, fs::copy_options::overwrite_existing);
            ADD_FAILURE() << "differs from docs/screenshots/" << name << "; what the script makes now is " << actual
                          << " (make screenshots makes them all)";
        }
        ++compared;
    }
    // title, menu, high scores, game, game over; the designer's two; the
    // game's key setup.
    EXPECT_EQ(compared, 8);
#endif
}

}  // namespace
}  // namespace gz
