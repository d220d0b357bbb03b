// Writes the console's table of Unicode properties (console/pc/unicode_ranges.inc)
// from the Unicode Character Database, as Debian's unicode-data installs it:
//
//   unicode_table [/usr/share/unicode] > console/pc/unicode_ranges.inc
//
// For each code point: the cells it takes, its grapheme cluster break, whether
// it is pictographic, its Indic conjunct break and whether it has an emoji
// presentation with VS16. Runs of code points alike become one entry. A test
// checks that the table is what the installed database gives.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "console/pc/unicode.h"

namespace {

using servisy::ConjunctBreak;
using servisy::GraphemeBreak;

constexpr std::uint32_t code_points = 0x110000;
std::string root = "/usr/share/unicode";

struct Range {
  std::uint32_t first, last;
  std::string value;   // the field after the range
  std::string second;  // the field after that, if any
};

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t");
  auto e = s.find_last_not_of(" \t");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// The data lines of one of the database's files: "first..last ; value ; ..."
std::vector<Range> ranges_of(const std::string& file) {
  std::ifstream in(root + "/" + file);
  if (!in) {
    std::fprintf(stderr, "unicode_table: cannot read %s/%s\n", root.c_str(), file.c_str());
    std::exit(1);
  }
  std::vector<Range> out;
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    if (trim(line).empty()) continue;
    std::vector<std::string> fields;
    std::stringstream s(line);
    for (std::string f; std::getline(s, f, ';');) fields.push_back(trim(f));
    if (fields.size() < 2) continue;
    Range r;
    auto dots = fields[0].find("..");
    r.first = static_cast<std::uint32_t>(std::stoul(fields[0].substr(0, dots), nullptr, 16));
    r.last = dots == std::string::npos ? r.first : static_cast<std::uint32_t>(std::stoul(fields[0].substr(dots + 2), nullptr, 16));
    r.value = fields[1];
    if (fields.size() > 2) r.second = fields[2];
    out.push_back(r);
  }
  return out;
}

// The version, from the first line of a file ("# EastAsianWidth-15.0.0.txt").
std::string version() {
  std::ifstream in(root + "/EastAsianWidth.txt");
  std::string line;
  std::getline(in, line);
  auto dash = line.find('-'), dot = line.rfind(".txt");
  return dash == std::string::npos || dot == std::string::npos ? "?" : line.substr(dash + 1, dot - dash - 1);
}

template <class F>
void each(const std::string& file, F f) {
  for (const Range& r : ranges_of(file))
    for (std::uint32_t c = r.first; c <= r.last && c < code_points; ++c) f(c, r);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) root = argv[1];
  std::vector<unsigned char> width(code_points, 1);
  std::vector<GraphemeBreak> gcb(code_points, GraphemeBreak::other);
  std::vector<bool> pictographic(code_points), emoji_variation(code_points);
  std::vector<ConjunctBreak> incb(code_points, ConjunctBreak::none);

  // Two cells: East Asian wide and full-width characters, and emoji shown
  // as emoji by default.
  each("EastAsianWidth.txt", [&](std::uint32_t c, const Range& r) {
    if (r.value == "W" || r.value == "F") width[c] = 2;
  });
  each("emoji/emoji-data.txt", [&](std::uint32_t c, const Range& r) {
    if (r.value == "Emoji_Presentation") width[c] = 2;
    if (r.value == "Extended_Pictographic") pictographic[c] = true;
  });
  static const std::map<std::string, GraphemeBreak> breaks = {
      {"CR", GraphemeBreak::cr},         {"LF", GraphemeBreak::lf},
      {"Control", GraphemeBreak::control}, {"Extend", GraphemeBreak::extend},
      {"ZWJ", GraphemeBreak::zwj},       {"Regional_Indicator", GraphemeBreak::regional_indicator},
      {"Prepend", GraphemeBreak::prepend}, {"SpacingMark", GraphemeBreak::spacing_mark},
      {"L", GraphemeBreak::l},           {"V", GraphemeBreak::v},
      {"T", GraphemeBreak::t},           {"LV", GraphemeBreak::lv},
      {"LVT", GraphemeBreak::lvt},
  };
  each("auxiliary/GraphemeBreakProperty.txt", [&](std::uint32_t c, const Range& r) {
    auto b = breaks.find(r.value);
    if (b == breaks.end()) {
      std::fprintf(stderr, "unicode_table: unknown break %s\n", r.value.c_str());
      std::exit(1);
    }
    gcb[c] = b->second;
  });
  // None: marks and format characters (but the prepended signs, which
  // show), what is ignored unless supported (but the Hangul fillers, which
  // are letters and take their cells), and the Hangul vowels and final
  // consonants that join a leading one.
  std::vector<bool> letter(code_points);
  each("extracted/DerivedGeneralCategory.txt", [&](std::uint32_t c, const Range& r) {
    if ((r.value == "Mn" || r.value == "Me" || r.value == "Cf") && gcb[c] != GraphemeBreak::prepend) width[c] = 0;
    if (r.value == "Lo") letter[c] = true;
  });
  each("DerivedCoreProperties.txt", [&](std::uint32_t c, const Range& r) {
    if (r.value == "Default_Ignorable_Code_Point" && !letter[c]) width[c] = 0;
  });
  for (std::uint32_t c = 0; c < code_points; ++c) {
    if (gcb[c] == GraphemeBreak::v || gcb[c] == GraphemeBreak::t) width[c] = 0;
    // A regional indicator alone takes a cell, as terminals draw it: two
    // of them (a flag) take two.
    if (gcb[c] == GraphemeBreak::regional_indicator) width[c] = 1;
  }
  // The soft hyphen shows as a hyphen on terminals.
  width[0xad] = 1;

  // The Indic conjunct break, derived as the database derives it from
  // version 15.1 on: viramas and consonants of the scripts that form
  // conjuncts, and the marks that may stand between them.
  std::vector<bool> conjunct_script(code_points);
  each("Scripts.txt", [&](std::uint32_t c, const Range& r) {
    static const char* scripts[] = {"Bengali", "Devanagari", "Gujarati", "Malayalam", "Oriya", "Telugu"};
    for (const char* s : scripts)
      if (r.value == s) conjunct_script[c] = true;
  });
  each("IndicSyllabicCategory.txt", [&](std::uint32_t c, const Range& r) {
    if (!conjunct_script[c]) return;
    if (r.value == "Virama") incb[c] = ConjunctBreak::linker;
    if (r.value == "Consonant") incb[c] = ConjunctBreak::consonant;
  });
  each("extracted/DerivedCombiningClass.txt", [&](std::uint32_t c, const Range& r) {
    bool extends = gcb[c] == GraphemeBreak::zwj || (gcb[c] == GraphemeBreak::extend && r.value != "0");
    if (extends && incb[c] == ConjunctBreak::none) incb[c] = ConjunctBreak::extend;
  });
  // The characters that VS16 shows as emoji ("0023 FE0F ; emoji style").
  {
    std::ifstream in(root + "/emoji/emoji-variation-sequences.txt");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::stringstream s(line);
      std::string base, selector;
      s >> base >> selector;
      if (selector == "FE0F") emoji_variation[std::stoul(base, nullptr, 16)] = true;
    }
  }

  std::printf("// Made by tools/unicode_table from the Unicode Character Database %s:\n"
              "// each entry is the first code point of a run of alike ones, shifted\n"
              "// left by 10, and the run's properties (console/pc/unicode.h). Do not edit.\n",
              version().c_str());
  std::uint32_t last = ~0u;
  int column = 0;
  for (std::uint32_t c = 0; c < code_points; ++c) {
    std::uint32_t p = servisy::pack_properties({width[c], gcb[c], pictographic[c], incb[c], emoji_variation[c]});
    if (p == last) continue;
    last = p;
    std::printf("0x%08X,%s", c << 10 | p, ++column % 6 == 0 ? "\n" : " ");
  }
  std::printf("\n");
}
