// A key map file, which a player writes by hand or imports into the page:
// whatever the bytes, it is refused with a line inside the file, or taken;
// a map taken is written back as a file that reads back to the same map.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz_support.h"
#include "platform/key_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = gz::parseKeyMapFile(text);
    if (const auto* refused = std::get_if<gz::KeyMapRefusal>(&parsed)) {
        const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        GZ_FUZZ_CHECK(refused->line >= 1 && static_cast<std::size_t>(refused->line) <= lines);
        GZ_FUZZ_CHECK(!refused->reason.empty());
        return 0;
    }
    const gz::KeyMapFile& file = std::get<gz::KeyMapFile>(parsed);
    const auto again = gz::parseKeyMapFile(gz::keyMapFileText(file));
    GZ_FUZZ_CHECK(std::holds_alternative<gz::KeyMapFile>(again));
    for (const std::string_view program : gz::kKeyMapPrograms) {
        GZ_FUZZ_CHECK(std::get<gz::KeyMapFile>(again).bindingsOf(program) == file.bindingsOf(program));
        const gz::KeyMap map = file.mapOf(program);
        for (const gz::HostKey& key : gz::hostKeys()) {
            (void)map.keyOf(key);
        }
    }
    return 0;
}
