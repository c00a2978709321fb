// The Windows programs as a player starts them: from a Command Prompt, with
// Windows' own way of asking for help, with names outside the ANSI code
// page or names Windows cannot store, and as Explorer describes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host_path.h"
#include "platform/windows/windows_files.h"
#include "run_program.h"
#include "standard_sprites.h"

namespace gz {
namespace {

using namespace test;

// The text of a file whose name may lie outside the ANSI code page.
Bytes readNamed(const std::string& path) {
    std::ifstream in(hostPath(path), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The Command Prompt of a player typing `lines`, one after the other, and
// what it showed them.
std::string typedAtThePrompt(const std::vector<std::string>& lines, const std::string& cwd) {
    std::string typed;
    for (const std::string& line : lines) {
        typed += line + "\r\n";
    }
    typed += "exit\r\n";
    // Echo off: the programs' text and the prompt's own, no prompts.
    const ProgramRun run = runCommandLine(commandInterpreter(), L"cmd /d /q", cwd, {}, 30, typed);
    return run.out;
}

// A program the shell did not wait for would print after the next prompt,
// and the shell would see status 0.
TEST(WindowsConsole, TheCommandPromptShowsWhatTheProgramsPrintAndGetsTheirStatus) {
    const TempDir dir;
    for (const std::string program : {"gzorb", "gzorbd"}) {
        const std::string shown =
            typedAtThePrompt({shellProgram(program) + " --no-such-option 2>&1", "echo status %ERRORLEVEL%",
                              shellProgram(program) + " --help", "echo status %ERRORLEVEL%"},
                             dir.path());
        const std::size_t refused = shown.find(program + ": unknown option '--no-such-option'");
        const std::size_t two = shown.find("status 2");
        const std::size_t usage = shown.find("usage: " + program + " [options]");
        const std::size_t zero = shown.find("status 0");
        ASSERT_NE(refused, std::string::npos) << shown;
        ASSERT_NE(usage, std::string::npos) << shown;
        EXPECT_LT(refused, two) << shown;
        EXPECT_LT(two, usage) << shown;
        EXPECT_LT(usage, zero) << shown;
    }
}

TEST(WindowsConsole, SlashQuestionMarkAsksForHelp) {
    const TempDir dir;
    for (const std::string program : {"gzorb", "gzorbd", "gzbtool"}) {
        const ProgramRun run = runProgram(program, {"/?"}, dir.path());
        EXPECT_EQ(run.status, 0) << program << ": " << run.err;
        EXPECT_EQ(run.out.rfind("usage: " + program + " ", 0), 0u) << program << ": " << run.out;
    }
}

// "C:\Spiele Ärger\plain.png": the words come from the UTF-16 command line.
TEST(WindowsGzbtool, NamesOutsideTheCodePageArriveWhole) {
    const TempDir dir;
    const std::string folder = dir.path() + "\\Spiele \xc3\x84rger \xce\xa9";  // Ä, an omega
    std::filesystem::create_directory(hostPath(folder));
    const std::string set = folder + "\\\xc3\x84RGER.GZB";
    const std::string sheet = folder + "\\plain \xc3\x9f.png";
    const std::string back = folder +
                             "\\ZUR\xc3\x9c"
                             "CK.GZB";
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"standard", set}, {"export", set, sheet}, {"import", sheet, back}, {"info", back}}) {
        const ProgramRun run = runProgram("gzbtool", words, dir.path());
        EXPECT_EQ(run.status, 0) << words[0] << ": " << run.err;
    }
    EXPECT_EQ(readNamed(back), standardSpriteFile());
    EXPECT_FALSE(readNamed(sheet).empty());
}

// What the programs' saves refuse, gzbtool refuses too: no stream of
// another file, no device, no name Windows would cut short.
TEST(WindowsGzbtool, NamesTheSavesRefuseNameNoFile) {
    const TempDir dir;
    dir.writeBytes("SET.GZB", standardSpriteFile());
    ASSERT_EQ(runProgram("gzbtool", {"export", "SET.GZB", "sheet.png"}, dir.path()).status, 0);
    dir.write("bad", "old");
    const std::vector<std::string> before = {"SET.GZB", "bad", "sheet.png"};
    struct Case {
        std::vector<std::string> words;
        std::string refused;
    };
    const Case cases[] = {
        {{"export", "SET.GZB", "bad:name.png"}, "bad:name.png"},
        {{"export", "SET.GZB", "trail.png."}, "trail.png."},
        {{"export", "SET.GZB", "NUL.png"}, "NUL.png"},
        {{"import", "NUL.png", "NEW.GZB"}, "NUL.png"},
        {{"import", "sheet.png", "bad:set.GZB"}, "bad:set.GZB"},
        {{"import", "sheet.png", "con.gzb"}, "con.gzb"},
        {{"standard", "SET.GZB."}, "SET.GZB."},
        {{"info", "bad:set.GZB"}, "bad:set.GZB"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = runProgram("gzbtool", c.words, dir.path());
        EXPECT_EQ(run.status, 1) << c.refused;
        EXPECT_EQ(run.err, "gzbtool: " + c.refused + ": not a file name\n");
        std::vector<std::string> now;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            now.push_back(utf8Of(entry.path().filename()));
        }
        std::sort(now.begin(), now.end());
        EXPECT_EQ(now, before) << c.refused;
        EXPECT_EQ(dir.read("bad"), "old") << c.refused;
    }
}

// Explorer's Details: the name, version and licence of each program.
TEST(WindowsPrograms, EachProgramCarriesItsVersionInformation) {
    for (const std::string program : {"gzorb", "gzorbd", "gzbtool"}) {
        const std::wstring path = windows::widen(std::string(GZORB_BINARY_DIR) + "/" + program + ".exe").value();
        DWORD ignored = 0;
        std::vector<std::uint8_t> info(::GetFileVersionInfoSizeW(path.c_str(), &ignored));
        ASSERT_FALSE(info.empty()) << program;
        ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
        auto text = [&](const wchar_t* name) {
            wchar_t* value = nullptr;
            UINT length = 0;
            const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
            if (!::VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length)) {
                return std::string();
            }
            return windows::narrow(std::wstring(value, length > 0 ? length - 1 : 0));
        };
        EXPECT_EQ(text(L"ProductVersion"), GZORB_VERSION) << program;
        EXPECT_EQ(text(L"OriginalFilename"), program + ".exe");
        EXPECT_EQ(text(L"FileDescription").rfind(program + ", ", 0), 0u) << text(L"FileDescription");
        EXPECT_NE(text(L"LegalCopyright").find("GNU General Public License version 2 or later"), std::string::npos);
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
        const std::string version =
            std::to_string(HIWORD(fixed->dwProductVersionMS)) + "." + std::to_string(LOWORD(fixed->dwProductVersionMS));
        EXPECT_EQ(std::string(GZORB_VERSION).rfind(version, 0), 0u) << version;
    }
}

}  // namespace
}  // namespace gz
