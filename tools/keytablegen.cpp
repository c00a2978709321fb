// Build-time tool: writes the key tables the page's script types with
// (web/controls.js reads window.gzorbKeyTables) from the programs' own
// tables, so the page's on-screen keys and game controllers type exactly
// what the desktop's do. Run by the browser build; its output is never
// committed.
//
// usage: keytablegen OUT.js
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>

#include "../common/platform/pad_keys.h"
#include "../common/platform/pc_keyboard.h"
#include "../common/platform/pc_keys.h"
#include "../common/platform/web/web_keyboard.h"

namespace {

// Only quotes and backslashes are escaped, so the backslash key's name comes out as two
// backslashes. Other bytes pass unchanged, which means a name must not hold a line break or the
// script would not parse.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// The shortest text that reads back as the same double.
std::string number(double value) {
    char text[32];
    // The result has no terminating zero, so the string is cut at the returned end. The decimal
    // sign is a point in every locale, as a script needs; a comma would split the value in two.
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("NaN");
}

std::string script() {
    std::string js =
        "// Made at build time from the programs' key tables by tools/keytablegen; not to be edited.\n"
        "\"use strict\";\n\n"
        "window.gzorbKeyTables = {\n"
        "  // PC keys by name: the browser's key and code for a press of each.\n"
        "  keys: {\n";
    for (const gz::PcKey& key : gz::pcKeys()) {
        const gz::BrowserKey event = gz::browserKeyOf(key);
        // A key for which the browser has no code is left out of the table, so a lookup by its
        // name finds nothing.
        if (!event.code.empty()) {
            js += "    " + quoted(std::string(key.name)) + ": {key: " + quoted(event.key) +
                  ", code: " + quoted(event.code) + "},\n";
        }
    }
    js +=
        "  },\n  // The standard controller layout: each input's button or axis (and the\n"
        "  // half of it) in the browser's standard mapping, and the PC key it is by itself.\n"
        "  padControls: [\n";
    // The key is written by name, the same kind of text that indexes the keys table above, not as
    // a browser code.
    for (const gz::PadControl& control : gz::padControls()) {
        js += "    {name: " + quoted(std::string(control.name)) + ", button: " + std::to_string(control.browserButton) +
              ", axis: " + std::to_string(control.browserAxis) + ", sign: " + std::to_string(control.axisSign) +
              ", key: " + quoted(std::string(control.key)) + "},\n";
    }
    js += "  ],\n";
    using Ms = std::chrono::duration<double, std::milli>;
    // Stick limits are cast before dividing, so whole-number constants keep their fraction: 1 of 4
    // gives 0.25, not 0. The delays pass through a floating-point millisecond type for the same
    // reason, keeping any part below a millisecond.
    js +=
        "  // Stick travel, of the whole, that holds a direction and that lets it go.\n"
        "  stickPress: " +
        number(static_cast<double>(gz::kStickPress) / gz::kStickRange) +
        ",\n"
        "  stickRelease: " +
        number(static_cast<double>(gz::kStickRelease) / gz::kStickRange) +
        ",\n"
        "  // The typematic of held keys.\n"
        "  repeatDelayMs: " +
        number(Ms(gz::Typematic::kDelay).count()) +
        ",\n  repeatIntervalMs: " + number(Ms(gz::Typematic::kInterval).count()) + ",\n};\n";
    return js;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: keytablegen OUT.js\n");
        return 2;
    }
    // Binary mode keeps the line ends as written, so the script has the same bytes on every
    // platform.
    std::FILE* out = std::fopen(argv[1], "wb");
    const std::string js = script();
    // The order matters: the null test guards the write, and the close comes last because buffered
    // bytes may only reach the disk then. A full disk can show up first in the close, so its
    // result counts as a failed write too.
    if (out == nullptr || std::fwrite(js.data(), 1, js.size(), out) != js.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "keytablegen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
