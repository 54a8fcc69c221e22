/*
 * Builds the nickname table from text, draws from it and shortens the result for display. Table
 * loads the asset and runs Parse on its first call only; the vector lives in a function static, so
 * later calls return the same one. Draw joins the steps: DrawIndex picks an entry of Table and Cut
 * trims it.
 */
#include "battle/Pseudos.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/resources/Resources.h"

namespace Quavel {

using namespace platform;

std::vector<std::string> Pseudos::Parse(const std::string* text, bool* filled) {
    std::vector<std::string> names;
    if (text) {
        size_t start = 0;
        while (start < text->size() && int(names.size()) < kSize) {
            size_t end = text->find('\n', start);
            // A last line without a newline ends at the text's end; start then passes size() and
            // the loop stops.
            if (end == std::string::npos) end = text->size();
            std::string line = text->substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) names.push_back(std::move(line));
            start = end + 1;
        }
    }
    const bool short_ = int(names.size()) < kSize;
    if (short_) {
        Log::Warn("Battle", "assets/{}.txt: {} of {} nicknames ({}); the rest are generated", kPath,
                  names.size(), kSize, text ? "short" : "missing");
        // Generated names look like gamer tags and are numbered from the first one
        // the table lacks, so they never repeat each other.
        for (int i = int(names.size()); i < kSize; ++i)
            names.push_back("Tanker" + std::to_string(i));
    }
    if (filled) *filled = short_;
    return names;
}

const std::vector<std::string>& Pseudos::Table() {
    static const std::vector<std::string> table = [] {
        auto text = Resources::LoadText(kPath);
        return Parse(text ? &*text : nullptr);
    }();
    return table;
}

int Pseudos::DrawIndex() {
    return Random::Range(0, kSize - 1);
}

std::string Pseudos::Cut(std::string_view name) {
    std::string out;
    int units = 0;
    size_t i = 0;
    while (i < name.size()) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        size_t len = c < 0x80           ? 1
                     : (c >> 5) == 0x6  ? 2
                     : (c >> 4) == 0xE  ? 3
                     : (c >> 3) == 0x1E ? 4
                                        : 1;
        // A sequence broken off at the end of the name is taken as far as it goes: 4 bytes
        // announced with 2 left gives len 2.
        if (i + len > name.size()) len = name.size() - i;
        const int cost =
            len == 4 ? 2 : 1;  // a character outside the basic plane is a surrogate pair
        // Stops at the first character that does not fit: with 8 units used, a pair would make 10
        // > 9, so 8 units come back.
        if (units + cost > kShownLength) break;
        out.append(name.substr(i, len));
        units += cost;
        i += len;
    }
    return out;
}

std::string Pseudos::Draw() {
    return Cut(Table()[size_t(DrawIndex())]);
}

}  // namespace Quavel
