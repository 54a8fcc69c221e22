// Pseudos: the enemy tanks' nickname table and its draw and cut rules.
//
// The table is a text asset, assets/Tables/Pseudos.txt, one name a line (UTF-8),
// read once when first asked for: 689 names, mostly Latin words and gamer tags, some
// repeated, a few Chinese, Japanese, Russian and Korean names and emoticons
// (scripts/gen_pseudos.py wrote it). Its last entry, "MWFTW", is never drawn.
//
// A missing or short table is bad data: the game fills the table up to its full size
// with generated names ("Tanker" + a number) and logs one warning, so every enemy
// still gets a name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Quavel {

class Pseudos {
public:
    static constexpr int kSize = 689;       // entries in the table
    static constexpr int kShownLength = 9;  // UTF-16 code units kept on a label
    static constexpr const char* kPath = "Tables/Pseudos";

    // The table (loaded on first use; always kSize entries).
    static const std::vector<std::string>& Table();
    // Builds a table from the text of the asset (nullptr: the asset is missing);
    // `filled` tells whether generated names were needed.
    static std::vector<std::string> Parse(const std::string* text, bool* filled = nullptr);
    // A uniform draw 0 <= index < kSize - 1: the last entry never comes out.
    static int DrawIndex();
    // The name cut to its first kShownLength UTF-16 code units (shorter names stay
    // whole). A character that would be split in two (outside the basic plane) is
    // left out rather than cut in half.
    static std::string Cut(std::string_view name);
    // Table()[DrawIndex()], cut.
    static std::string Draw();
};

}  // namespace Quavel
