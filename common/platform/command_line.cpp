#include "platform/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "key_setup.h"
#include "platform/console.h"
#include "platform/data_folder.h"
#include "platform/host_path.h"
#include "platform/key_map_store.h"
#include "platform/printable.h"
#include "platform/replay/byte_io.h"
#include "platform/termination.h"

namespace gz {

namespace {

enum OptionId : int {
    OptHelp = 'h',
    OptScale = 256,
    OptNoAspect,
    OptFullscreen,
    OptMute,
    OptFilter,
    OptHeadless,
    OptScript,
    OptDataDir,
    OptUserData,
    OptVersion,
    OptReplay,
    OptRecord,
    OptKeys,
    OptKeysSetup,
};

struct OptionSpec {
    const char* name;
    const char* value;  // the value's name in the usage text; nullptr: none
    OptionId id;
    const char* help;
};

// One line per option: getopt_long's table and the usage text both come
// from here.
const OptionSpec kOptions[] = {
    {"scale", "N", OptScale, "window N times 640 pixels wide (default: the largest that fits)"},
    {"no-aspect", nullptr, OptNoAspect, "square pixels (default: 1.37 times taller, as on a 4:3 monitor)"},
    {"fullscreen", nullptr, OptFullscreen, "start in fullscreen (Alt+Enter or F11 toggles it)"},
    {"filter", "F", OptFilter, "scaling: sharp (default), nearest or linear"},
    {"mute", nullptr, OptMute, "no sound (tones still take their time)"},
    {"data-dir", "DIR", OptDataDir, "work in DIR (created when missing) instead of the current directory"},
    {"user-data", nullptr, OptUserData, kUserDataHelp},
    {"headless", nullptr, OptHeadless, "run without a window, on a virtual clock (for tests)"},
    {"script", "FILE", OptScript, "headless: the timed steps to run (see docs/headless.md)"},
    {"replay", "FILE", OptReplay, "gzorb: play the replay FILE back (headless: at full speed, and check its end)"},
    {"record", nullptr, OptRecord, "gzorb, headless: keep the games' replays, as the window does"},
    {"keys", "FILE", OptKeys, "the key map to use (default: GZKEYS.TXT in the folder in use)"},
    {"keys-setup", nullptr, OptKeysSetup, "choose the program's keys in the window and write the key map"},
    {"version", nullptr, OptVersion, "the program's version"},
    {"help", nullptr, OptHelp, "this text"},
};

constexpr int kLargestScale = 16;

bool parseScale(const char* text, int& scale) {
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || n < 1 || n > kLargestScale) {
        return false;
    }
    scale = static_cast<int>(n);
    return true;
}

bool parseFilter(const std::string& text, ScaleFilter& filter) {
    static const std::pair<const char*, ScaleFilter> kNames[] = {
        {"sharp", ScaleFilter::Sharp}, {"nearest", ScaleFilter::Nearest}, {"linear", ScaleFilter::Linear}};
    for (const auto& [name, value] : kNames) {
        if (text == name) {
            filter = value;
            return true;
        }
    }
    return false;
}

bool takesValue(int id) {
    for (const OptionSpec& spec : kOptions) {
        if (spec.id == id) {
            return spec.value != nullptr;
        }
    }
    return false;
}

std::string optionName(int id) {
    for (const OptionSpec& spec : kOptions) {
        if (spec.id == id) {
            return std::string("--") + spec.name;
        }
    }
    return "-" + std::string(1, static_cast<char>(id));
}

// The word that getopt_long refused. A long option is behind optind. A
// short one (only -h is known) ends a word that optind has passed, or sits
// inside the word at optind, whose scan goes on.
std::string unknownWord(const std::vector<char*>& args, int optind, int optopt) {
    if (optopt == 0) {
        return args[static_cast<std::size_t>(optind) - 1];
    }
    auto holds = [optopt](const char* word) {
        return word != nullptr && word[0] == '-' && word[1] != '-' && std::strchr(word + 1, optopt) != nullptr;
    };
    const char* passed = args[static_cast<std::size_t>(optind) - 1];
    if (holds(passed) && passed[std::strlen(passed) - 1] == optopt) {
        return passed;
    }
    const char* current = args[static_cast<std::size_t>(optind)];
    return holds(current) ? current : "-" + std::string(1, static_cast<char>(optopt));
}

}  // namespace

std::string platformUsage() {
    std::string text;
    auto line = [&text](std::string left, const char* help) {
        left.resize(std::max<std::size_t>(left.size() + 1, 16), ' ');
        text += "  " + left + help + "\n";
    };
    for (const OptionSpec& spec : kOptions) {
        line(std::string("--") + spec.name + (spec.value != nullptr ? std::string(" ") + spec.value : ""), spec.help);
    }
    line("--", "ends the options");
    return text;
}

std::string versionLine(const std::string& title) { return title + " " + GZORB_VERSION; }

ParsedCommandLine parseCommandLine(int argc, const char* const* argv, const std::string& title) {
    ParsedCommandLine parsed;
    parsed.options.title = title;

    // getopt_long reorders its argv, so it gets a copy of the words.
    std::vector<std::string> words(argv, argv + argc);
    std::vector<char*> args;
    for (std::string& word : words) {
        args.push_back(word.data());
    }
    args.push_back(nullptr);

    std::vector<option> table;
    for (const OptionSpec& spec : kOptions) {
        table.push_back({spec.name, spec.value != nullptr ? required_argument : no_argument, nullptr, spec.id});
    }
    table.push_back({nullptr, 0, nullptr, 0});

    const std::string seeHelp = " (see " + title + " --help)";
    // The leading ':' makes a missing value its own answer; opterr 0 keeps
    // getopt's messages off stderr, the program words its own. optind 0
    // starts a fresh scan, so the parser can run more than once.
    opterr = 0;
    optind = 0;
    for (;;) {
        const int id = getopt_long(argc, args.data(), ":h", table.data(), nullptr);
        if (id == -1) {
            break;
        }
        switch (id) {
            case OptHelp: parsed.wantsHelp = true; break;
            case OptVersion: parsed.wantsVersion = true; break;
            case OptScale:
                if (!parseScale(optarg, parsed.options.scale)) {
                    parsed.error = "--scale takes a whole number from 1 to " + std::to_string(kLargestScale) +
                                   ", not '" + optarg + "'";
                }
                break;
            case OptNoAspect: parsed.options.aspect = false; break;
            case OptFullscreen: parsed.options.fullscreen = true; break;
            case OptMute: parsed.options.mute = true; break;
            case OptFilter:
                if (!parseFilter(optarg, parsed.options.filter)) {
                    parsed.error = std::string("--filter takes sharp, nearest or linear, not '") + optarg + "'";
                }
                break;
            case OptHeadless: parsed.options.headless = true; break;
            case OptScript:
                parsed.options.scriptPath = optarg;
                if (parsed.options.scriptPath.empty()) {
                    parsed.error = "--script needs a file";
                }
                break;
            case OptReplay:
                parsed.replayPath = optarg;
                if (parsed.replayPath.empty()) {
                    parsed.error = "--replay needs a file";
                }
                break;
            case OptRecord: parsed.record = true; break;
            case OptKeys:
                parsed.keysPath = optarg;
                if (parsed.keysPath.empty()) {
                    parsed.error = "--keys needs a file";
                }
                break;
            case OptKeysSetup: parsed.keysSetup = true; break;
            case OptDataDir:
                parsed.dataDir = optarg;
                if (parsed.dataDir.empty()) {
                    parsed.error = "--data-dir needs a folder";
                }
                break;
            case OptUserData:
                parsed.dataDir = userDataDirectory();
                if (parsed.dataDir.empty()) {
                    parsed.error = std::string("--user-data: ") + kUserDataUnknown;
                }
                break;
            case ':':
                // Some getopt_long (mingw's, the BSDs') answer "--mute=1" so too.
                parsed.error =
                    optionName(optopt) + (takesValue(optopt) ? " needs a value" : " takes no value") + seeHelp;
                break;
            default:
                if (optopt >= OptScale || optopt == OptHelp) {
                    parsed.error = optionName(optopt) + " takes no value" + seeHelp;
                    break;
                }
                // An unknown word, or an abbreviation that fits several
                // options, is named as it was given.
                parsed.unknownOption = unknownWord(args, optind, optopt);
                parsed.error = "unknown option '" + printableForMessage(parsed.unknownOption) + "'" + seeHelp;
                break;
        }
        if (!parsed.error.empty()) {
            return parsed;
        }
    }
    for (int i = optind; i < argc; ++i) {
        if (!parsed.rest.empty()) {
            parsed.rest += ' ';
        }
        parsed.rest += args[static_cast<std::size_t>(i)];
    }
    if (!parsed.options.scriptPath.empty() && !parsed.options.headless) {
        parsed.error = "--script goes with --headless";
    } else if (parsed.record && !parsed.options.headless) {
        parsed.error = "--record goes with --headless (the window keeps every game)";
    } else if (!parsed.replayPath.empty() &&
               (parsed.record || !parsed.options.scriptPath.empty() || parsed.keysSetup)) {
        // A key setup run plays nothing, and would write its map into the
        // player's own folder.
        parsed.error = "--replay plays a recorded game: it takes no --record, --script or --keys-setup";
    } else if (!parsed.replayPath.empty() && !parsed.rest.empty()) {
        parsed.error = "--replay plays a game on its own sprite set; no sprite set goes with it";
    }
    return parsed;
}

namespace {

// Where the player's files are, for --help.
std::string dataFolderLine(const ParsedCommandLine& cl) {
    const std::string folder = dataFolderInUse(cl);
    return std::string("Files (GZORB.DAT, sprite sets) are kept in ") +
           (folder.empty() ? "the current directory, " : "") + shownDataFolder(folder) +
           ";\n--data-dir DIR keeps them in DIR, --data-dir . in the current directory.\n";
}

}  // namespace

int runFromCommandLine(int argc, const char* const* argv, const ProgramEntry& entry) {
    const std::string& title = entry.title;
    const std::vector<std::string> words = commandLineWords(argc, argv);
    std::vector<const char*> wordPointers;
    for (const std::string& word : words) {
        wordPointers.push_back(word.c_str());
    }
    ParsedCommandLine cl = parseCommandLine(static_cast<int>(wordPointers.size()), wordPointers.data(), title);
    if (cl.error.empty() && !entry.takesOperand && !cl.rest.empty()) {
        // The program always starts at its files screen, where any set can
        // be opened; a name typed after it is not a reason to start nothing.
        std::fprintf(stderr, "%s: takes no file name; '%s' ignored (open a set on the files screen)\n", title.c_str(),
                     printableForMessage(cl.rest).c_str());
        cl.rest.clear();
    }
    if (entry.takesOperand && cl.unknownOption.size() > 1 && cl.unknownOption.rfind("--", 0) != 0) {
        // Every word starting with "-" is taken for an option; a set's name
        // that starts with one goes after "--".
        cl.error = "unknown option '" + printableForMessage(cl.unknownOption) +
                   "'; a sprite set whose name starts with '-' goes after '--', as in: " + title + " -- " +
                   printableForMessage(cl.unknownOption);
    }
    if (cl.error.empty() && entry.replays == nullptr && (!cl.replayPath.empty() || cl.record)) {
        cl.error = "records no games; --replay and --record are gzorb's";
    }
    if (!cl.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), cl.error.c_str());
        return 2;
    }
    if (cl.wantsHelp) {
        std::printf("usage: %s [options]%s\n%s\n%s", title.c_str(), entry.takesOperand ? " [--] [SPRITEFILE]" : "",
                    platformUsage().c_str(), dataFolderLine(cl).c_str());
        return 0;
    }
    if (cl.wantsVersion) {
        std::printf("%s\n", versionLine(title).c_str());
        return 0;
    }
    // Before the backend starts, so that SDL leaves these signals to us.
    catchTerminationSignals();
    int status = 0;
    std::unique_ptr<Platform> platform;
    try {
        const std::string folder = dataFolderInUse(cl);
        // A script, or a file the program is given, named on the command
        // line is found where the player typed its name.
        std::error_code ec;
        const std::string startFolder = utf8Of(std::filesystem::current_path(ec));
        if (!folder.empty() && !cl.options.scriptPath.empty()) {
            cl.options.scriptPath = utf8Of(std::filesystem::absolute(hostPath(cl.options.scriptPath)));
        }
        if (!folder.empty() && !cl.keysPath.empty()) {
            cl.keysPath = utf8Of(std::filesystem::absolute(hostPath(cl.keysPath)));
        }
        // A run refused for its script or its replay changes nothing, not
        // even the folder.
        checkPlatformOptions(cl.options);
        if (entry.replays != nullptr) {
            const std::shared_ptr<const Replay> replay =
                cl.replayPath.empty() ? nullptr : entry.replays->read(cl.replayPath);
            cl.options.playsReplay = replay != nullptr;
            cl.options.recordGames = !replay && (!cl.options.headless || cl.record);
            cl.options.layering = entry.replays->layering(replay, cl.options);
        }
        if (!folder.empty()) {
            enterDataDirectory(folder);
        }
        if (!cl.options.headless) {
            releaseOwnConsole();
        }
        platform = makePlatform(cl.options);
        platform->setProgramName(title);
        platform->setStartFolder(startFolder);
        KeyMapStore keys(platform->files(), cl.keysPath);
        if (cl.keysSetup) {
            runKeySetup(*platform, keys, title);
        } else {
            useKeyMapFile(*platform, keys, title);
            entry.run(*platform, cl.rest);
        }
    } catch (const ScriptError& e) {
        // Refused as a bad option is: nothing has started.
        std::fprintf(stderr, "%s: %s\n", title.c_str(), e.what());
        status = 2;
    } catch (const ReplayError& e) {
        // Refused as a bad script is.
        std::fprintf(stderr, "%s: %s\n", title.c_str(), e.what());
        status = 2;
    } catch (const ProgramTerminated&) {
        // A signal that came before the program could take it, or after it
        // had left its screens: nothing more to do than end.
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), e.what());
        status = 1;
    }
    if (status == 0 && platform && platform->failed()) {
        status = 1;
    }
    // The backend is closed (its sound played out) and the files written:
    // end as the signal asked.
    platform.reset();
    endAsSignalled();
    return status;
}

std::string shownDataFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::path shown =
        std::filesystem::absolute(hostPath(folder.empty() ? "." : folder), ec).lexically_normal();
    // "/x/." normalises to "/x/"; a root keeps its separator.
    if (!shown.has_filename() && shown != shown.root_path()) {
        shown = shown.parent_path();
    }
    return utf8Of(shown);
}

std::string dataFolderInUse(const ParsedCommandLine& commandLine) {
    if (!commandLine.dataDir.empty()) {
        return commandLine.dataDir;
    }
    return !commandLine.options.headless && runsInstalled() ? userDataDirectory() : "";
}

}  // namespace gz
