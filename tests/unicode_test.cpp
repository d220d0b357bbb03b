// The console's Unicode table and its grapheme clusters, against the
// Unicode Character Database that Debian's unicode-data installs.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <sstream>
#include <string>

#include "console/pc/grapheme.h"
#include "console/pc/unicode.h"

namespace servisy {
namespace {

const std::string database = "/usr/share/unicode";

std::string read_all(std::FILE* f) {
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  return text;
}

// The table in the source is the one the installed database makes: a newer
// database (or a changed generator) means making it again, as the first
// line of console/pc/unicode_ranges.inc says.
TEST(UnicodeTable, IsWhatTheInstalledDatabaseGives) {
  std::FILE* made = ::popen(SERVISY_UNICODE_TABLE " " "/usr/share/unicode", "r");
  ASSERT_NE(made, nullptr);
  std::string text = read_all(made);
  ASSERT_EQ(::pclose(made), 0) << "the generator failed: is unicode-data installed?";
  std::ifstream kept(SERVISY_UNICODE_RANGES);
  std::stringstream in_source;
  in_source << kept.rdbuf();
  EXPECT_TRUE(text == in_source.str())
      << "console/pc/unicode_ranges.inc is not what the installed database gives; make it again with "
         "unicode_table /usr/share/unicode > console/pc/unicode_ranges.inc";
}

TEST(UnicodeTable, GivesEachCharacterItsCells) {
  struct Case {
    char32_t c;
    int width;
  };
  const Case cases[] = {
      {U'a', 1},       {U'Ж', 1},      {U'語', 2},      {U'ｱ', 1},  // half-width katakana
      {U'Ａ', 2},      {0x0301, 0},    {0x200b, 0},     {0x200d, 0}, {0xfe0f, 0},
      {0x00ad, 1},     // the soft hyphen shows
      {0x0600, 1},     // a prepended sign shows
      {0x1100, 2},     {0x1161, 0},    {0x11a8, 0},     // Hangul jamo: a leading consonant, a vowel, a final
      {0x115f, 2},     {0xffa0, 1},    {U'😀', 2},     {U'👍', 2},      {0x1f3ff, 2}, {0x1f1f7, 1},  // a regional indicator alone
      {U'❤', 1},       {0xe0067, 0},   {0x3fffd, 2},    {0x10ffff, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(glyph_width(c.c), c.width) << "U+" << std::hex << static_cast<unsigned>(c.c);
  EXPECT_EQ(code_point_of(0x110000).width, 1) << "past the last code point";
}

// Against the C library's own table (glibc's wcwidth in C.UTF-8, which
// terminals here use): the same cells for every code point but where glibc
// widens whole CJK blocks the database calls narrow or ambiguous (circled
// numbers on black squares, the Yijing hexagrams).
TEST(UnicodeTable, DiffersFromTheCLibrarysOnlyWhereItsReasonsSay) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  std::string differing;
  char32_t first = 0, last = 0;
  auto flush = [&] {
    if (first == 0) return;
    char range[32];
    std::snprintf(range, sizeof range, "%04X-%04X ", static_cast<unsigned>(first), static_cast<unsigned>(last));
    differing += range;
    first = 0;
  };
  for (char32_t c = 0x20; c <= 0x10ffff; ++c) {
    if (c >= 0xd800 && c <= 0xdfff) continue;
    int theirs = ::wcwidth(static_cast<wchar_t>(c));
    if (theirs < 0 || theirs == glyph_width(c)) {
      flush();
      continue;
    }
    if (first == 0) first = c;
    last = c;
  }
  flush();
  std::setlocale(LC_CTYPE, "C");
  EXPECT_EQ(differing, "3248-324F 4DC0-4DFF ");
}

// Every case of the database's own test of grapheme cluster breaks: "÷"
// where a break is, "×" where none.
TEST(Grapheme, BreaksWhereTheDatabasesOwnTestsSay) {
  std::ifstream in(database + "/auxiliary/GraphemeBreakTest.txt");
  ASSERT_TRUE(in) << "no GraphemeBreakTest.txt: is unicode-data installed?";
  int cases = 0;
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('#'));
    std::stringstream fields(line);
    std::string field, expected, found;
    Grapheme cluster;
    bool first = true;
    while (fields >> field) {
      if (field == "÷" || field == "×") {
        if (!first) expected += field == "÷" ? '|' : '.';
        continue;
      }
      auto c = static_cast<char32_t>(std::stoul(field, nullptr, 16));
      if (first) {
        cluster = grapheme_start(c);
        first = false;
      } else if (grapheme_extend(cluster, c)) {
        found += '.';
      } else {
        found += '|';
        cluster = grapheme_start(c);
      }
    }
    if (first) continue;
    expected.pop_back();  // the break at the end of the text
    ++cases;
    EXPECT_EQ(found, expected) << line;
  }
  EXPECT_GT(cases, 0);
}

// The cells a cluster takes, and the rules newer than the database here:
// Indic conjuncts (consonant, virama, consonant).
TEST(Grapheme, ClustersAndTheirCells) {
  struct Case {
    const char* name;
    std::u32string text;
    int clusters, width_of_first;
  };
  const Case cases[] = {
      {"a letter and its marks", U"e\u0301\u0323x", 2, 1},
      {"a flag", U"🇷🇺", 1, 2},
      {"three regional indicators", U"🇷🇺🇫", 2, 2},
      {"a family", U"👩\u200d👩\u200d👧", 1, 2},
      {"a joiner between letters joins nothing after", U"a\u200db", 2, 1},
      {"the rainbow flag", U"🏳\ufe0f\u200d🌈", 1, 2},
      {"VS16 on a heart", U"❤\ufe0f", 1, 2},
      {"VS16 on a letter", U"a\ufe0f", 1, 1},
      {"the darkest skin tone", U"👋🏿", 1, 2},
      {"Hangul jamo", U"\u1100\u1161\u11a8\u1100", 2, 2},
      {"a Devanagari conjunct", U"क\u094dष", 1, 1},
      {"a conjunct with a nukta and a joiner", U"क\u093c\u094d\u200dष", 1, 1},
      {"a Bengali conjunct", U"ক\u09cdষ", 1, 1},
      {"a virama without a consonant before", U"\u094dष", 2, 0},
      {"consonants without a virama", U"कष", 2, 1},
      {"CR LF", U"\r\n", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int clusters = 1, width_of_first = 0;
    Grapheme g = grapheme_start(c.text[0]);
    for (std::size_t i = 1; i < c.text.size(); ++i) {
      if (grapheme_extend(g, c.text[i])) continue;
      if (clusters++ == 1) width_of_first = g.width;
      g = grapheme_start(c.text[i]);
    }
    if (clusters == 1) width_of_first = g.width;
    EXPECT_EQ(clusters, c.clusters);
    EXPECT_EQ(width_of_first, c.width_of_first);
  }
}

}  // namespace
}  // namespace servisy
