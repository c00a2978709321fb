// runProgram on Windows: CreateProcessW with the output sent to files, a
// changed copy of the environment, and the command line quoted the way the
// C runtime splits it again; and the Command Prompt as the shell.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <map>

#include "platform/windows/windows_files.h"

namespace gz::test {

// One word of a command line, quoted so CommandLineToArgvW gives it back.
inline std::wstring quotedWord(const std::wstring& word) {
    // An empty word must go on to be quoted, or it would vanish from the argument list.
    // Backslashes alone need no quotes.
    if (!word.empty() && word.find_first_of(L" \t\"") == std::wstring::npos) {
        return word;
    }
    std::wstring out = L"\"";
    // A run of backslashes is held back until the next character shows whether it stands before a
    // quote, the one place where backslashes escape.
    std::size_t backslashes = 0;
    for (wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote the run is doubled and one more escapes the quote: one backslash and a
        // quote become three backslashes and a quote. Before other characters it stays as it is.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    // A run at the end meets the closing quote, so it is doubled to keep that quote from being
    // escaped.
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// Runs `commandLine` (its own first word included) of the program at
// `application` as runProgram does, `input` as its standard input.
inline ProgramRun runCommandLine(const std::wstring& application, std::wstring commandLine, const std::string& cwd,
                                 const std::vector<std::pair<std::string, std::optional<std::string>>>& env,
                                 double timeoutSeconds, const std::string& input = "") {
    using windows::widen;
    const TempDir capture;
    // The environment block: sorted, without case, as Windows keeps it.
    auto lessNoCase = [](const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) < 0; };
    std::map<std::wstring, std::wstring, decltype(lessNoCase)> variables(lessNoCase);
    if (wchar_t* block = ::GetEnvironmentStringsW()) {
        for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
            const std::wstring text(entry);
            const std::size_t equals = text.find(L'=', 1);
            if (equals != std::wstring::npos) {
                variables[text.substr(0, equals)] = text.substr(equals + 1);
            }
        }
        ::FreeEnvironmentStringsW(block);
    }
    for (const auto& [name, value] : env) {
        if (value) {
            variables[widen(name).value()] = widen(*value).value();
        } else {
            variables.erase(widen(name).value());
        }
    }
    std::wstring block;
    for (const auto& [name, value] : variables) {
        block += name + L"=" + value + L'\0';
    }
    block += L'\0';

    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    auto openCapture = [&](const char* name) {
        return windows::UniqueHandle(::CreateFileW(widen(capture.path() + "/" + name).value().c_str(), GENERIC_WRITE,
                                                   FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                                   nullptr));
    };
    const windows::UniqueHandle out = openCapture("out");
    const windows::UniqueHandle err = openCapture("err");
    capture.write("in", input);
    const windows::UniqueHandle in(::CreateFileW(widen(capture.path() + "/in").value().c_str(), GENERIC_READ,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.get();
    startup.hStdOutput = out.get();
    startup.hStdError = err.get();
    PROCESS_INFORMATION process{};
    ProgramRun run;
    const std::wstring dir = widen(cwd).value();
    if (!::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                          CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, block.data(), dir.c_str(), &startup,
                          &process)) {
        return run;
    }
    ::CloseHandle(process.hThread);
    const DWORD waited = ::WaitForSingleObject(process.hProcess, static_cast<DWORD>(timeoutSeconds * 1000));
    DWORD status = 0;
    if (waited == WAIT_TIMEOUT) {
        ::TerminateProcess(process.hProcess, 1);
        ::WaitForSingleObject(process.hProcess, INFINITE);
        run.timedOut = true;
    } else if (::GetExitCodeProcess(process.hProcess, &status)) {
        run.status = static_cast<int>(status);
    }
    ::CloseHandle(process.hProcess);
    // Text written by a Windows program ends its lines in CR LF; the tests
    // compare it with the same texts as on Linux.
    auto lines = [](std::string text) {
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text;
    };
    run.out = lines(capture.read("out"));
    run.err = lines(capture.read("err"));
    return run;
}

inline ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                             const std::vector<std::pair<std::string, std::optional<std::string>>>& env = {},
                             double timeoutSeconds = 10) {
    using windows::widen;
    const std::wstring path = widen(std::string(GZORB_BINARY_DIR) + "/" + program + ".exe").value();
    std::wstring commandLine = quotedWord(path);
    for (const std::string& arg : args) {
        commandLine += L" " + quotedWord(widen(arg).value());
    }
    return runCommandLine(path, commandLine, cwd, env, timeoutSeconds);
}

// The system's command interpreter.
inline std::wstring commandInterpreter() {
    wchar_t system[MAX_PATH];
    const UINT n = ::GetSystemDirectoryW(system, MAX_PATH);
    return std::wstring(system, n) + L"\\cmd.exe";
}

// `line` run by the Command Prompt in `cwd`, as a player types it there.
inline ProgramRun runShell(const std::string& line, const std::string& cwd, double timeoutSeconds = 10) {
    return runCommandLine(commandInterpreter(), L"cmd /d /s /c \"" + windows::widen(line).value() + L"\"", cwd, {},
                          timeoutSeconds);
}

// A word of a shell line naming the built program `program`.
inline std::string shellProgram(const std::string& program) {
    std::string path = std::string(GZORB_BINARY_DIR) + "/" + program + ".exe";
    std::replace(path.begin(), path.end(), '/', '\\');
    return "\"" + path + "\"";
}

}  // namespace gz::test
