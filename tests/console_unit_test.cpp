// The console's pure parts, each shown by a table: key decoding, the number
// conversions, the date line, the generator and the colour sequences.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/pc/attr.h"
#include "console/pc/date.h"
#include "console/pc/keys.h"
#include "console/pc/line_edit.h"
#include "console/pc/screen_model.h"
#include "console/pc/utf8.h"
#include "console/pc/scan.h"
#include "console/pc/random.h"
#include "harness/generator_model.h"
#include "tests/decode_all.h"

namespace servisy {
namespace {

// Pieces joined into one string (GCC 12 sees a false overlap, -Wrestrict, in
// a literal + std::string).
std::string cat(std::initializer_list<std::string_view> pieces) {
  std::string joined;
  for (std::string_view piece : pieces) joined += piece;
  return joined;
}

using Codes = std::vector<int>;

// Decodes everything in `bytes` as it would arrive all at once.
Codes decode_whole(std::string_view bytes, KeyForms forms = {}) {
  Decoded d = decode_all(bytes, false, false, forms);
  EXPECT_TRUE(d.well_formed);
  return d.codes;
}

// The same bytes arriving one at a time, each soon after the last.
Codes decode_byte_by_byte(std::string_view bytes, KeyForms forms = {}) {
  Decoded d = decode_all(bytes, true, false, forms);
  EXPECT_TRUE(d.well_formed);
  return d.codes;
}

// One row: the bytes a terminal sends and the codes a program reads for them. A key without a
// character gives two codes, 0 and then its scan code; an empty list means the bytes are swallowed
// without giving a key.
struct KeyCase {
  const char* name;
  std::string bytes;
  Codes codes;
};

TEST(KeyDecoder, TerminalSequencesGivePcKeyCodes) {
  const std::string e = "\x1b";
  const KeyCase cases[] = {
      {"letter", "a", {'a'}},
      {"enter", "\r", {13}},
      {"backspace as DEL", "\x7f", {8}},
      {"esc alone", e, {27}},
      {"up xterm", e + "[A", {0, 72}},
      {"down xterm", e + "[B", {0, 80}},
      {"right xterm", e + "[C", {0, 77}},
      {"left xterm", e + "[D", {0, 75}},
      {"up application mode", e + "OA", {0, 72}},
      {"left application mode", e + "OD", {0, 75}},
      {"home xterm", e + "[H", {0, 71}},
      {"end xterm", e + "[F", {0, 79}},
      {"home ss3", e + "OH", {0, 71}},
      {"end ss3", e + "OF", {0, 79}},
      {"home vt220", e + "[1~", {0, 71}},
      {"insert", e + "[2~", {0, 82}},
      {"delete", e + "[3~", {0, 83}},
      {"end vt220", e + "[4~", {0, 79}},
      {"page up", e + "[5~", {0, 73}},
      {"page down", e + "[6~", {0, 81}},
      {"home rxvt", e + "[7~", {0, 71}},
      {"end rxvt", e + "[8~", {0, 79}},
      {"f1 xterm", e + "OP", {0, 59}},
      {"f4 xterm", e + "OS", {0, 62}},
      {"f1 vt220", e + "[11~", {0, 59}},
      {"f5", e + "[15~", {0, 63}},
      {"f6", e + "[17~", {0, 64}},
      {"f10", e + "[21~", {0, 68}},
      {"f11", e + "[23~", {0, 133}},
      {"f12", e + "[24~", {0, 134}},
      {"f1 linux console", e + "[[A", {0, 59}},
      {"f5 linux console", e + "[[E", {0, 63}},
      {"keypad 5 xterm", e + "[E", {0, 76}},
      {"keypad 5 linux console", e + "[G", {0, 76}},
      // Modified keys give the PC's own codes: Shift, Ctrl and Alt for each
      // function key, Ctrl and Alt for the cursor and editing keys (which
      // with Shift give their plain ones). Alt goes before Ctrl, Ctrl
      // before Shift.
      {"ctrl up xterm", e + "[1;5A", {0, 141}},
      {"shift up xterm", e + "[1;2A", {0, 72}},
      {"alt down xterm", e + "[1;3B", {0, 160}},
      {"ctrl left", e + "[1;5D", {0, 115}},
      {"ctrl right", e + "[1;5C", {0, 116}},
      {"ctrl home", e + "[1;5H", {0, 119}},
      {"ctrl end", e + "[1;5F", {0, 117}},
      {"alt home", e + "[1;3H", {0, 151}},
      {"ctrl page up", e + "[5;5~", {0, 132}},
      {"ctrl page down", e + "[6;5~", {0, 118}},
      {"ctrl insert", e + "[2;5~", {0, 146}},
      {"alt insert", e + "[2;3~", {0, 162}},
      {"ctrl delete", e + "[3;5~", {0, 147}},
      {"alt delete", e + "[3;3~", {0, 163}},
      {"ctrl alt delete", e + "[3;7~", {0, 163}},
      {"ctrl keypad 5", e + "[1;5E", {0, 143}},
      {"shift f1 xterm", e + "[1;2P", {0, 84}},
      {"ctrl f1 xterm", e + "[1;5P", {0, 94}},
      {"alt f1 xterm", e + "[1;3P", {0, 104}},
      {"shift f5", e + "[15;2~", {0, 88}},
      {"ctrl f10", e + "[21;5~", {0, 103}},
      {"alt f10", e + "[21;3~", {0, 113}},
      {"shift f11", e + "[23;2~", {0, 135}},
      {"shift f12", e + "[24;2~", {0, 136}},
      {"ctrl f11", e + "[23;5~", {0, 137}},
      {"ctrl f12", e + "[24;5~", {0, 138}},
      {"alt f11", e + "[23;3~", {0, 139}},
      {"alt f12", e + "[24;3~", {0, 140}},
      {"ctrl shift f2", e + "[1;6Q", {0, 95}},
      {"ss3 with modifier", e + "O5P", {0, 94}},
      {"f13 linux console: shift f1", e + "[25~", {0, 84}},
      {"f14: shift f2", e + "[26~", {0, 85}},
      {"f15: shift f3", e + "[28~", {0, 86}},
      {"f20: shift f8", e + "[34~", {0, 91}},
      {"no key 27", e + "[27~", {}},
      {"shift up rxvt", e + "[a", {0, 72}},
      {"ctrl up rxvt", e + "Oa", {0, 141}},
      {"ctrl left rxvt", e + "Od", {0, 115}},
      {"ctrl delete rxvt", e + "[3^", {0, 147}},
      {"ctrl f1 rxvt", e + "[11^", {0, 94}},
      {"shift insert rxvt", e + "[2$", {0, 82}},
      {"shift f2 rxvt", e + "[12$", {0, 85}},
      {"ctrl shift f1 rxvt", e + "[11@", {0, 94}},
      {"alt up: esc before it", e + e + "[A", {0, 152}},
      {"alt f1: esc before it", e + e + "OP", {0, 104}},
      {"alt ctrl left: esc before it", e + e + "[1;5D", {0, 155}},
      {"shift tab", e + "[Z", {0, 15}},
      {"keypad 0", e + "Op", {'0'}},
      {"keypad 9", e + "Oy", {'9'}},
      {"keypad enter", e + "OM", {13}},
      {"keypad minus", e + "Om", {'-'}},
      {"unknown tilde key", e + "[99~", {}},
      // a number past every key's, not one that wraps round to one (15, F5)
      {"a parameter past 32 bits", e + "[4294967311~", {}},
      {"focus report", e + "[I", {}},
      {"paste start", e + "[200~", {}},
      {"mouse report", e + "[<0;10;5M", {}},
      // Mouse reports and a terminal's replies name no key.
      {"x10 mouse report, then a key", e + "[M !!x", {'x'}},
      {"x10 mouse report beyond ascii", e + "[M\xe0\xff\x9bx", {'x'}},
      {"urxvt mouse report", e + "[32;10;5M", {}},
      {"primary device attributes", e + "[?62;22c", {}},
      {"secondary device attributes", e + "[>1;95;0c", {}},
      {"cursor position report", e + "[12;40R", {}},
      {"shift f3, as a report of row 1 would be", e + "[1;2R", {0, 86}},
      // Alt and a key: an Esc before it. Alt+[ and Alt+O with nothing after
      // them begin a sequence that never goes on.
      {"alt [", e + "[", {0, 26}},
      {"alt o", e + "O", {0, 24}},
      {"broken off parameters", e + "[1;", {}},
      {"alt x", e + "x", {0, 45}},
      {"alt q", e + "q", {0, 16}},
      {"alt p", e + "p", {0, 25}},
      {"alt a", e + "a", {0, 30}},
      {"alt l", e + "l", {0, 38}},
      {"alt z", e + "z", {0, 44}},
      {"alt m", e + "m", {0, 50}},
      {"alt shift a", e + "A", {0, 30}},
      {"alt 1", e + "1", {0, 120}},
      {"alt 0", e + "0", {0, 129}},
      {"alt minus", e + "-", {0, 130}},
      {"alt equals", e + "=", {0, 131}},
      {"alt ]", e + "]", {0, 27}},
      {"alt ^: no PC key", e + "^", {27, '^'}},
      // Strings (OSC, DCS, APC) with more after the introducer: read past
      // to their end, whichever of the ends it is.
      {"osc ended by bel", e + "]0;title\a", {}},
      {"osc ended by esc \\", e + "]11;rgb:0000/0000/0000" + e + "\\", {}},
      {"dcs, then a key", e + "P1$r0m" + e + "\\x", {'x'}},
      {"apc cancelled", e + "_abc\x18x", {'x'}},
      {"osc broken off by an up key", e + "]0;ti" + e + "[A", {0, 72}},
      {"alt slash", e + "/", {0, 53}},
      {"alt backspace", e + "\x7f", {0, 14}},
      {"alt enter", e + "\r", {0, 28}},
      {"alt esc", e + e, {0, 1}},
      {"esc then a control", e + "\x01", {27, 1}},
      {"esc then a tab", e + "\t", {27, 9}},
      {"up then a letter", e + "[Ax", {0, 72, 'x'}},
      {"two keys", e + "[A" + e + "[6~", {0, 72, 0, 81}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode_whole(c.bytes), c.codes);
    EXPECT_EQ(decode_byte_by_byte(c.bytes), c.codes);
  }
}

// The terminal's own forms (here rxvt's, the linux console's Shift+Tab,
// and two of which one begins the other) are read before the built-in ones
// and alongside them; an Esc before one is Alt.
TEST(KeyDecoder, TheTerminalsOwnFormsComeFirst) {
  const std::string e = "\x1b";
  const KeyForm forms[] = {
      {e + "[25~", pc_key::f1 + 2, key_shift},  // rxvt's Shift+F3, the linux console's Shift+F1
      {e + "[3$", pc_key::del, key_shift},
      {e + "\t", pc_key::shift_tab},
      {e + "[11~", pc_key::f1},
      {e + "[11", pc_key::f1 + 1},
      {"a", pc_key::f1},  // no Esc first: could not be told from typing, and is not read
  };
  const KeyCase cases[] = {
      {"a form: its key, not the built-in one", e + "[25~", {0, 86}},
      {"alt and a form", e + e + "[25~", {0, 106}},
      {"a form, then a key", e + "[25~x", {0, 86, 'x'}},
      {"shift and an editing key: the plain one", e + "[3$", {0, 83}},
      {"esc tab", e + "\t", {0, 15}},
      {"the longer of two", e + "[11~", {0, 59}},
      {"the shorter of two, nothing after it", e + "[11", {0, 60}},
      {"a key the forms lack: the built-in form", e + "[26~", {0, 85}},
      {"another built-in form", e + "[1;5A", {0, 141}},
      {"a letter", "a", {'a'}},
      {"the beginning of a form alone", e + "[2", {}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode_whole(c.bytes, forms), c.codes);
    EXPECT_EQ(decode_byte_by_byte(c.bytes, forms), c.codes);
  }
  // The beginning of a form waits for the rest, as a sequence does.
  EXPECT_TRUE(decode_key(e + "[1", false, false, forms).need_more);
  EXPECT_TRUE(decode_key(e + e + "[2", false, false, forms).need_more);
}

// Esc is both a key and the first byte of the sequences above, so the same single byte has two
// answers, chosen by the quiet flag alone.
TEST(KeyDecoder, EscWaitsOnlyUntilTheInputHasBeenQuietLongEnough) {
  EXPECT_TRUE(decode_key("\x1b", false, false).need_more);
  KeyDecode d = decode_key("\x1b", true, false);
  EXPECT_FALSE(d.need_more);
  // An ASSERT, since `codes[0]` is read next and has a meaning only if a code was given.
  ASSERT_EQ(d.count, 1);
  EXPECT_EQ(d.codes[0], 27);
  // Parameters without a final letter are still unfinished: "\x1b[1;5" may yet become Ctrl+Up with
  // an 'A'.
  EXPECT_TRUE(decode_key("\x1b[1;5", false, false).need_more);
}

// A key's bytes may come apart over a slow link: within the wait they are
// one key (the tables above, byte by byte); after a longer silence the Esc
// is a key of its own and what follows it is keys of their own.
TEST(KeyDecoder, ASilenceLongerThanTheWaitEndsASequence) {
  // `first` arrives, then comes the silence, then `then`. `codes` lists what both parts give, in
  // that order.
  struct Case {
    const char* name;
    std::string first, then;
    Codes codes;
  };
  // The cut decides the meaning. "\x1b[A" in one piece is the Up key, but cut after the '[' it is
  // Alt+[ (0, 26) and a plain 'A'. Parameters already begun, as in "\x1b[1;", are dropped without
  // a code.
  const Case cases[] = {
      {"esc, then [A", "\x1b", "[A", {27, '[', 'A'}},
      {"esc [, then A", "\x1b[", "A", {0, 26, 'A'}},
      {"esc O, then P", "\x1bO", "P", {0, 24, 'P'}},
      {"esc [ 1 ;, then 5A", "\x1b[1;", "5A", {'5', 'A'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Codes codes;
    KeyDecode d = decode_key(c.first, false, false);
    EXPECT_TRUE(d.need_more);
    d = decode_key(c.first, true, false);  // the silence
    ASSERT_FALSE(d.need_more);
    // The silence must use up the whole first part. A byte left behind would join the second part
    // and could form a sequence with it.
    EXPECT_EQ(d.used, c.first.size());
    for (int i = 0; i < d.count; ++i) codes.push_back(d.codes[i]);
    // The second part is decoded from a fresh start, with nothing remembered of the first.
    for (int code : decode_whole(c.then)) codes.push_back(code);
    EXPECT_EQ(codes, c.codes);
  }
}

// A sequence longer than any buffer, taken in pieces as reads bring it:
// all of it belongs until its end, and what follows its end does not.
TEST(KeyDecoder, ASequenceOfAnyLengthIsReadPastInPieces) {
  const std::string e = "\x1b";
  struct Case {
    const char* name;
    Sequence kind;
    std::string body;  // after the introducer
    std::string after;  // left when it has ended
  };
  const Case cases[] = {
      {"control, final byte", Sequence::control, std::string(5000, ';') + "5m", "12"},
      {"control broken off by a control", Sequence::control, std::string(3000, '1'), "\r5"},
      {"string ended by bel", Sequence::string, std::string(4000, '5') + "\a", "3"},
      {"string ended by esc \\", Sequence::string, std::string(511, '5') + e + "\\", "4"},
      {"string broken off by an Esc", Sequence::string, std::string(2000, '5'), e + "[A"},
      {"string ended by sub", Sequence::string, std::string(700, 'x') + "\x1a", "y"},
  };
  for (const Case& c : cases) {
    for (std::size_t piece : {1u, 2u, 511u, 512u}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      const std::string bytes = c.body + c.after;
      Sequence kind = c.kind;
      std::string held;
      std::size_t at = 0;
      while (kind != Sequence::none && at < bytes.size()) {
        held += bytes.substr(at, piece);
        at += piece;
        held.erase(0, sequence_rest(kind, held));
      }
      EXPECT_EQ(kind, Sequence::none);
      EXPECT_EQ(held + (at < bytes.size() ? bytes.substr(at) : ""), c.after);
    }
  }
  // Where a sequence too long to hold begins, and what begins none.
  EXPECT_EQ(sequence_start(e + "[1;2").kind, Sequence::control);
  EXPECT_EQ(sequence_start(e + "O1").introducer, 2u);
  EXPECT_EQ(sequence_start(e + e + "[1").introducer, 3u);
  EXPECT_EQ(sequence_start(e + "]0;").kind, Sequence::string);
  EXPECT_EQ(sequence_start(e + "Px").kind, Sequence::string);
  EXPECT_EQ(sequence_start("x" + e + "[").kind, Sequence::none);
  EXPECT_EQ(sequence_start(e + "x").kind, Sequence::none);
}

// Feeds text to a scan and reports how many characters it took.
template <class Value>
struct Scanned {
  // `taken` counts the characters the scan accepted, including ones that add nothing to the
  // number: "0x" has 2 taken and the value 0. `value` is empty when no digit was seen, as for "-".
  std::size_t taken;
  std::optional<Value> value;
};

Scanned<std::int16_t> scan_int(const std::string& text) {
  // The scan decides for itself where the number ends: characters are offered one by one until
  // `take` refuses one. The refused character is not counted, so "123x" reports 3.
  NumberScan s(NumberScan::integer);
  std::size_t i = 0;
  while (i < text.size() && s.take(static_cast<unsigned char>(text[i]))) ++i;
  return {i, s.integer_value()};
}

// The same feeding loop as for integers, with the scan set to real numbers, which also accepts a
// point and an exponent.
Scanned<float> scan_float(const std::string& text) {
  NumberScan s(NumberScan::real);
  std::size_t i = 0;
  while (i < text.size() && s.take(static_cast<unsigned char>(text[i]))) ++i;
  return {i, s.real_value()};
}

// Shows three things together for each text: where the scan stops, which base the prefix selects,
// and what becomes of a value that does not fit 16 bits.
TEST(IntegerConversion, ReadsDecimalOctalAndHexAndStopsAtTheFirstOtherCharacter) {
  struct Case {
    const char* text;
    std::size_t taken;
    std::optional<std::int16_t> value;
  };
  // A leading 0 selects octal, so "08" stops before the 8 with the value 0. Values out of range
  // are held at the nearest bound: 65539 is 65536 + 3 and would wrap to 3, but gives 32767, and so
  // does the same number in hex, 0x10003. An empty value means no number.
  const Case cases[] = {
      {"7", 1, 7},          {"123x", 3, 123},     {"-42", 3, -42},         {"+7\r", 2, 7},
      {"010", 3, 8},        {"0xA", 3, 10},       {"0XfF", 4, 255},        {"-0x10", 5, -16},
      {"08", 1, 0},         {"0x", 2, 0},         {"0xg", 2, 0},           {"0", 1, 0},
      {"abc", 0, {}},       {"-", 1, {}},         {"-x", 1, {}},           {"+-1", 1, {}},
      {"32767", 5, 32767},  {"-32768", 6, -32768}, {"32768", 5, 32767},    {"-99999", 6, -32768},
      {"65539", 5, 32767},  {"0x10003", 7, 32767}, {"99999999999999999999", 20, 32767},
      {"1e5", 1, 1},        {"3.5", 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Scanned<std::int16_t> r = scan_int(c.text);
    // The count is checked as well as the value, because the caller's next read starts after the
    // characters taken: "0xg" must take 2, leaving the 'g'.
    EXPECT_EQ(r.taken, c.taken);
    EXPECT_EQ(r.value, c.value);
  }
}

TEST(RealConversion, ReadsSignDigitsPointAndExponent) {
  struct Case {
    const char* text;
    std::size_t taken;
    std::optional<float> value;
  };
  const Case cases[] = {
      {"2.5", 3, 2.5f},  {"3\n", 1, 3.0f},   {".5", 2, 0.5f},      {"5.", 2, 5.0f},
      {"-0", 2, -0.0f},  {"+1.25", 5, 1.25f}, {"1e3", 3, 1000.0f},  {"1e+2", 4, 100.0f},
      {"1E-2", 4, 0.01f}, {"0.1", 3, 0.1f},   {"12abc", 2, 12.0f},  {"1 2", 1, 1.0f},
      {"1e", 2, 1.0f},   {"1ex", 2, 1.0f},    {"1e-x", 3, 1.0f},    {"1e-50", 5, 0.0f},
      {".", 1, {}},      {"+", 1, {}},        {"-.", 2, {}},        {"--1", 1, {}},
      {"nan", 0, {}},    {"e5", 0, {}},       {".e5", 1, {}},
      // beyond a float: its largest, never an infinity
      {"1e39", 4, FLT_MAX}, {"-1e39", 5, -FLT_MAX}, {"9e99999", 7, FLT_MAX},
      // rounded once, from every digit: halfway goes to even, a digit far
      // past the halfway point tips it
      {"16777217", 8, 16777216.0f}, {"16777217.0000001", 16, 16777218.0f},
      {"16777216.9999999999999999999999999999999", 40, 16777216.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Scanned<float> r = scan_float(c.text);
    EXPECT_EQ(r.taken, c.taken);
    EXPECT_EQ(r.value, c.value);
  }
  EXPECT_TRUE(std::signbit(*scan_float("-0").value));
}

// However long a number is, what it means is kept and nothing more: the
// leading zeros, the digits past a float's precision, the scale of the ones
// dropped.
TEST(LongNumbers, AreReadWhole) {
  const std::string zeros(100000, '0');
  struct IntCase {
    const char* name;
    std::string text;
    std::int16_t value;
  };
  const IntCase ints[] = {
      {"leading zeros", zeros + "7", 7},           {"octal after many zeros", cat({"0", zeros, "17"}), 15},
      {"hex after many zeros", cat({"0x", zeros, "1f"}), 31}, {"many digits", std::string(100000, '1'), SHRT_MAX},
      {"many digits, negative", cat({"-", std::string(100000, '9')}), SHRT_MIN},
  };
  for (const IntCase& c : ints) {
    SCOPED_TRACE(c.name);
    Scanned<std::int16_t> got = scan_int(c.text);
    EXPECT_EQ(got.taken, c.text.size());
    EXPECT_EQ(got.value, c.value);
  }
  struct RealCase {
    const char* name;
    std::string text;
    float value;
  };
  const RealCase reals[] = {
      {"leading zeros", zeros + "2.5", 2.5f},
      {"digits past the kept ones scale the value", cat({"1", std::string(50, '0'), "e-45"}), 1e5f},
      {"zeros after the point scale it down", cat({"0.", std::string(50, '0'), "1e60"}), 1e9f},
      {"a long fraction", cat({"3.", std::string(100000, '3')}), 3.3333333f},
      {"a tiny one", cat({"0.", zeros, "1"}), 0.0f},
      {"an exponent's leading zeros", cat({"1e", zeros, "2"}), 100.0f},
      {"a long exponent", cat({"1e", std::string(1000, '9')}), FLT_MAX},
      {"a long negative exponent", cat({"1e-", std::string(1000, '9')}), 0.0f},
  };
  for (const RealCase& c : reals) {
    SCOPED_TRACE(c.name);
    Scanned<float> got = scan_float(c.text);
    EXPECT_EQ(got.taken, c.text.size());
    ASSERT_TRUE(got.value.has_value());
    EXPECT_FLOAT_EQ(*got.value, c.value);
  }
  EXPECT_TRUE(std::signbit(*scan_float(cat({"-", zeros})).value)) << "still -0";
}

// 24 MB of digits cost the scan no memory to speak of.
TEST(LongNumbers, TakeBoundedMemory) {
  // `ru_maxrss` is the highest resident size the process has reached, in kB on Linux, so the
  // difference of two readings tells how far the scan pushed that peak up.
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  NumberScan s(NumberScan::real);
  // The loop feeds 25165824 digits without building a string of them, which would itself take the
  // memory being measured. The ASSERT stops at the first refusal instead of reporting millions.
  for (long i = 0; i < 24L * 1024 * 1024; ++i) ASSERT_TRUE(s.take('7')) << i;
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  // The bound is 8 MB, a third of the digits fed, so a scan that stored even one byte a digit
  // would go over it.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 8 * 1024) << "kB more at the peak";
  // The number is still finished properly after all that input: far beyond a float, it is held at
  // the largest one.
  EXPECT_EQ(s.real_value(), FLT_MAX);
}

TEST(Blanks, AreWhatAConversionSkips) {
  for (char c : std::string_view(" \t\n\v\f\r")) EXPECT_TRUE(is_blank(c)) << c;
  // The NUL and 0xa0, the no-break space of Latin-1, are listed because a wider notion of blank
  // might let them in. The '0' and '-' may begin a number and must not be skipped.
  for (int c : {0, int{'a'}, int{'0'}, int{'-'}, 0x1b, 0xa0}) EXPECT_FALSE(is_blank(c)) << c;
}

TEST(DateLine, HasTheFixedFormWithTwoDigitDays) {
  struct Case {
    std::tm tm;
    const char* text;
  };
  // Takes a full year and turns it into the count from 1900 that `std::tm` uses: 2026 is stored as
  // 126. The month counts from 0 and the weekday from Sunday as 0, so (2026, 11, 22, 2) is
  // Tuesday, December 22.
  auto at = [](int year, int mon, int mday, int wday, int h, int m, int s) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = mon;
    t.tm_mday = mday;
    t.tm_wday = wday;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    return t;
  };
  // The second row shows the difference from the C library's `ctime`, which pads the day with a
  // blank: here the 5th is "05". The day's name comes from the weekday given, so each row must
  // supply the right one.
  const Case cases[] = {
      {at(2026, 11, 22, 2, 10, 0, 0), "Tue Dec 22 10:00:00 2026\n"},
      {at(2027, 0, 5, 2, 7, 8, 9), "Tue Jan 05 07:08:09 2027\n"},
      {at(1999, 5, 30, 3, 23, 59, 59), "Wed Jun 30 23:59:59 1999\n"},
      {at(2024, 1, 29, 4, 0, 0, 0), "Thu Feb 29 00:00:00 2024\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_STREQ(format_ctime(c.tm).data(), c.text);
  }
}

TEST(Generator, GivesTheKnownSequenceFromTheLow16BitsOfTheSeed) {
  struct Case {
    unsigned seed;
    int values[4];
  };
  const Case cases[] = {
      {1, {346, 130, 10982, 1090}},
      {0, {0, 346, 130, 10982}},
      {0x12345, {13832, 19229, 5374, 23875}},  // only 0x2345 counts
      {static_cast<unsigned>(model::kBaseTime), {17893, 3977, 11165, 104}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    servisy::srand(c.seed);
    for (int v : c.values) EXPECT_EQ(servisy::rand(), v);
  }
  servisy::srand(0x12345);
  int a = servisy::rand();
  servisy::srand(0x2345);
  EXPECT_EQ(servisy::rand(), a);
}

TEST(Attributes, MapPcColoursToSgr) {
  struct Case {
    unsigned char attribute;
    bool colours;
    const char* sgr;
  };
  const Case cases[] = {
      {2, true, "\x1b[32m"},          {7, true, ""},                {132, true, "\x1b[31;5m"},
      {0x87, true, "\x1b[5m"},        {0x17, true, "\x1b[37;44m"}, {0x0f, true, "\x1b[97m"},
      {1, true, "\x1b[34m"},          {3, true, "\x1b[36m"},        {6, true, "\x1b[33m"},
      {0, true, "\x1b[30m"},          {0x0a, true, "\x1b[92m"},     {0x0f, true, "\x1b[97m"},
      {0x12, true, "\x1b[32;44m"},    {0x47, true, "\x1b[37;41m"},  {132, false, "\x1b[5m"},
      {2, false, ""},                 {0x12, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attribute));
    EXPECT_EQ(sgr_for(c.attribute, c.colours), c.sgr);
  }
}

TEST(Attributes, TextcolorKeepsTheBackground) {
  EXPECT_EQ(with_colour(0x07, 2), 0x02);
  // The background 0x10 stays while colour and blink come from 132, which is 0x84: 0x10 | 0x84 =
  // 0x94.
  EXPECT_EQ(with_colour(0x17, 132), 0x94);
  // Of 0x7f only the low four bits and the blink bit may count, here 0x0f.
  EXPECT_EQ(with_colour(0x10, 0x7f), 0x1f);  // colour's own background bits are ignored
  // A colour without the blink bit also switches blinking off: 0x94 loses 0x80 and becomes 0x17.
  EXPECT_EQ(with_colour(0x94, 7), 0x17);
}

// ---------------------------------------------------------------------------
// The PC screen's cells and cursor.

// Row r of the model as text (UTF-8), trailing blanks removed.
std::string model_row(const ScreenModel& m, int r) {
  std::string text;
  for (int c = 1; c <= ScreenModel::columns; ++c) {
    utf8_append(text, m.at(c, r).glyph);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Each row starts from a new screen with the cursor at the top left, writes one text and checks
// the rows, the cursor and the bells.
TEST(ScreenModel, WritesTextAsThePcScreenTakesIt) {
  struct Case {
    const char* name;
    std::string text;
    Flow flow;
    bool utf8;
    std::vector<std::string> rows;  // from row 1
    int column, row;                // the cursor after it
    int bells;
  };
  const std::string eighty(80, 'x');
  // Two pairs depend on a mode. A line feed keeps the column in one flow and returns to column 1
  // in the other. The byte 0x9b is a dropped control when it stands alone, but inside a UTF-8
  // character it is an ordinary second byte. Filling column 80 moves the cursor on at once, so
  // eighty characters leave it at column 1 of row 2.
  const Case cases[] = {
      {"console-direct line feed keeps the column", "ab\ncd", Flow::console_direct, false, {"ab", "  cd"}, 5, 2, 0},
      {"standard-output line feed returns to column 1", "ab\ncd", Flow::standard_output, false, {"ab", "cd"}, 3, 2, 0},
      {"carriage return", "abc\rX", Flow::console_direct, false, {"Xbc"}, 2, 1, 0},
      {"backspace stops at column 1", "\b\bab\bX", Flow::console_direct, false, {"aX"}, 3, 1, 0},
      {"tab to the next stop", "a\tb", Flow::console_direct, false, {"a       b"}, 10, 1, 0},
      {"bell moves nothing", "a\a\ab", Flow::console_direct, false, {"ab"}, 3, 1, 2},
      {"column 80 wraps at once", eighty, Flow::console_direct, false, {eighty, ""}, 1, 2, 0},
      {"and the next text starts the row below", eighty + "y", Flow::console_direct, false, {eighty, "y"}, 2, 2, 0},
      {"other controls take no cell", "a\x01\x1b" "b\x7f" "c", Flow::console_direct, false, {"abc"}, 4, 1, 0},
      {"C1 bytes are dropped", "a\x9b" "b\x85" "c", Flow::console_direct, false, {"abc"}, 4, 1, 0},
      {"C1 characters are dropped", "a\xc2\x9b" "b", Flow::console_direct, true, {"ab"}, 3, 1, 0},
      {"a UTF-8 character is one cell", "д\xd1\x9b" "e", Flow::console_direct, true, {"дћe"}, 4, 1, 0},
      {"without UTF-8 every byte is a cell", "\xd0\xb4" "e", Flow::console_direct, false, {"\xc3\x90\xc2\xb4" "e"}, 4, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenModel m;
    int bells = 0;
    // The callback is told of each step of the text; the comparison adds 1 for a bell and 0 for
    // anything else.
    model_write(m, c.text, c.flow, 0x07, c.utf8, [&](const TextStep& step) { bells += step.kind == TextStep::bell; });
    for (std::size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(model_row(m, static_cast<int>(r) + 1), c.rows[r]);
    EXPECT_EQ(m.column, c.column);
    EXPECT_EQ(m.row, c.row);
    EXPECT_EQ(bells, c.bells);
  }
}

// One screen is carried through the whole test, so each step relies on the cursor and the cells
// the previous one left.
TEST(ScreenModel, ScrollsAtTheBottomAndRubsOutAcrossTheWrap) {
  ScreenModel m;
  model_goto(m, 1, 25);
  model_write(m, "last", Flow::standard_output, 0x07, false, [](const TextStep&) {});
  // "last" fills columns 1 to 4 and 76 more characters reach column 80. The wrap finds no row
  // below 25, so the screen scrolls: the text moves to row 24 and the cursor stands at the start
  // of an empty row 25.
  model_write(m, std::string(76, 'z'), Flow::standard_output, 0x02, false, [](const TextStep&) {});
  EXPECT_EQ(model_row(m, 24), "last" + std::string(76, 'z')) << "the wrap at the bottom scrolls";
  EXPECT_EQ(model_row(m, 25), "");
  EXPECT_EQ(m.row, 25);
  EXPECT_EQ(m.column, 1);
  // The attribute is kept by the cell and scrolls with it, so the second write's 0x02 is found on
  // row 24.
  EXPECT_EQ(m.at(80, 24).attribute, 0x02);
  EXPECT_TRUE(model_rub_out(m, 0x07)) << "from column 1 to the row above";
  EXPECT_EQ(m.column, 80);
  EXPECT_EQ(m.row, 24);
  EXPECT_EQ(model_row(m, 24), "last" + std::string(75, 'z'));
  // The result is true only when the rub-out crossed to the row above; this one stays within row
  // 24 and moves from column 80 to 79.
  EXPECT_FALSE(model_rub_out(m, 0x07));
  EXPECT_EQ(m.column, 79);
  model_goto(m, 1, 1);
  EXPECT_FALSE(model_rub_out(m, 0x07)) << "nothing before the top-left corner";
  EXPECT_EQ(m.column, 1);
  // Column 81 and row 26 lie just outside the 80 by 25 screen. Had the second call been obeyed
  // even in part, the column would now be 5.
  model_goto(m, 81, 1);
  model_goto(m, 5, 26);
  EXPECT_EQ(m.column, 1) << "a position off the screen leaves the cursor";
  // Clearing gives the blank cells the attribute passed in, so a coloured background covers the
  // whole screen.
  model_clear(m, 0x17);
  EXPECT_EQ(model_row(m, 24), "");
  EXPECT_EQ(m.at(40, 12).attribute, 0x17);
}

// ---------------------------------------------------------------------------
// The line editing of a line read.

struct Typed {
  std::string line;  // the line's text at the end
  std::string shown; // the echo, with each rub-out of n cells as "<n>"
  // What the last character did, which tells a finished line, an end of file and a refused
  // character apart.
  EditStep last;
};

// Feeds the characters one at a time, each echo taking one cell a byte.
Typed edit(const std::vector<std::string>& characters, const EditKeys& keys = {}, std::size_t capacity = 511) {
  LineEdit line;
  line.capacity = capacity;
  Typed t{"", "", EditStep::ignored};
  for (const std::string& c : characters) {
    EditAction a = edit_line(line, keys, c);
    t.last = a.step;
    if (a.step == EditStep::echo) {
      t.shown += a.echo;
      line.typed.back().cells += static_cast<int>(a.echo.size());
    } else if (a.step == EditStep::rub_out) {
      t.shown += cat({"<", std::to_string(a.cells), ">"});
    }
  }
  t.line = line_text(line);
  return t;
}

// Splits by byte, which is right for ASCII and control characters only; rows with longer
// characters list them one by one, since `edit_line` is given a whole character at a time.
std::vector<std::string> bytes_of(const std::string& text) {
  std::vector<std::string> out;
  for (char c : text) out.emplace_back(1, c);
  return out;
}

TEST(LineEditing, EachCharacterDoesWhatTheTerminalsOwnEditingWould) {
  struct Case {
    const char* name;
    std::vector<std::string> typed;
    std::string line, shown;
    EditStep last;
  };
  const Case cases[] = {
      {"plain", bytes_of("Ivan"), "Ivan", "Ivan", EditStep::echo},
      {"enter ends it", bytes_of("Iv\r"), "Iv", "Iv", EditStep::line_end},
      {"a line feed too", bytes_of("Iv\n"), "Iv", "Iv", EditStep::line_end},
      {"erase (DEL)", bytes_of("Ivx\x7f" "an"), "Ivan", "Ivx<1>an", EditStep::echo},
      {"erase (Ctrl-H)", bytes_of("Ivx\b" "an"), "Ivan", "Ivx<1>an", EditStep::echo},
      {"erase on an empty line", bytes_of("\x7f"), "", "<0>", EditStep::rub_out},
      {"kill", bytes_of("Pyotr\x15"), "", "Pyotr<5>", EditStep::rub_out},
      {"word erase", bytes_of("Ivan Petrov\x17"), "Ivan ", "Ivan Petrov<6>", EditStep::rub_out},
      {"word erase takes the blanks first", bytes_of("Ivan  \x17"), "", "Ivan  <6>", EditStep::rub_out},
      {"a control character shows as ^X", bytes_of("a\x01"), "a\x01", "a^A", EditStep::echo},
      {"its erase takes both cells", bytes_of("a\x01\x7f"), "a", "a^A<2>", EditStep::rub_out},
      {"a tab shows as itself", bytes_of("a\t"), "a\t", "a\t", EditStep::echo},
      {"one erase, one whole character", {"д", "а", "\x7f"}, "д", "да<2>", EditStep::rub_out},
      {"a mark goes with its letter", {"a", "e", "\u0301", "\x7f"}, "a", "ae\u0301<3>", EditStep::rub_out},
      {"marks after a letter", {"e", "\u0301", "\u0323", "\x7f"}, "", "e\u0301\u0323<5>", EditStep::rub_out},
      {"a skin tone with its emoji", {"a", "👍", "🏽", "\x7f"}, "a", "a👍🏽<8>", EditStep::rub_out},
      {"the darkest skin tone too", {"👋", "🏿", "\x7f"}, "", "👋🏿<8>", EditStep::rub_out},
      {"a flag is one", {"a", "🇷", "🇺", "\x7f"}, "a", "a🇷🇺<8>", EditStep::rub_out},
      {"two flags are two", {"🇷", "🇺", "🇫", "🇷", "\x7f"}, "🇷🇺", "🇷🇺🇫🇷<8>", EditStep::rub_out},
      {"a flag of a tag sequence is one", {"🏴", "\U000E0067", "\U000E0062", "\U000E007F", "\x7f"}, "",
       "🏴\U000E0067\U000E0062\U000E007F<16>", EditStep::rub_out},
      {"a family is one", {"👩", "\u200d", "👩", "\u200d", "👧", "\x7f"}, "", "👩\u200d👩\u200d👧<18>",
       EditStep::rub_out},
      {"the rainbow flag is one", {"🏳", "\ufe0f", "\u200d", "🌈", "\x7f"}, "", "🏳\ufe0f\u200d🌈<14>",
       EditStep::rub_out},
      {"a heart with VS16 is one", {"x", "❤", "\ufe0f", "\x7f"}, "x", "x❤\ufe0f<6>", EditStep::rub_out},
      {"Hangul jamo are one syllable", {"ᄀ", "ᅡ", "ᆨ", "\x7f"}, "", "각<9>", EditStep::rub_out},
      {"a syllable then a letter", {"가", "ᆨ", "a", "\x7f"}, "각", "각a<1>", EditStep::rub_out},
      {"a Devanagari conjunct is one", {"क", "\u094d", "ष", "\x7f"}, "", "क\u094dष<9>", EditStep::rub_out},
      {"a conjunct through a joiner too", {"क", "\u094d", "\u200d", "ष", "\x7f"}, "", "क\u094d\u200dष<12>",
       EditStep::rub_out},
      {"two consonants without a virama are two", {"क", "ष", "\x7f"}, "क", "कष<3>", EditStep::rub_out},
      {"a mark after a control starts anew", {"\x01", "\u0301", "\x7f"}, "\x01", "^A\u0301<2>", EditStep::rub_out},
      {"joined emoji are one", {"👩", "\u200d", "💻", "\x7f"}, "", "👩\u200d💻<11>", EditStep::rub_out},
      {"two emoji are two", {"👩", "💻", "\x7f"}, "👩", "👩💻<4>", EditStep::rub_out},
      {"a mark on nothing stays itself", {"\u0301", "\x7f"}, "", "\u0301<2>", EditStep::rub_out},
      {"end of file on an empty line", bytes_of("\x04"), "", "", EditStep::end_of_file},
      {"end of file in the middle", bytes_of("Iv\x04"), "Iv", "Iv", EditStep::end_of_file},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Typed t = edit(c.typed);
    EXPECT_EQ(t.line, c.line);
    EXPECT_EQ(t.shown, c.shown);
    EXPECT_EQ(t.last, c.last);
  }
}

TEST(LineEditing, TheTerminalsKeysAndAFullLine) {
  EditKeys keys;
  keys.erase = '#';
  keys.kill = '@';
  // A key set to -1 matches no character, so Ctrl-W and Ctrl-D are then stored in the line like
  // any other.
  keys.word_erase = -1;
  keys.end_of_file = -1;
  EXPECT_EQ(edit(bytes_of("Ivx#an"), keys).line, "Ivan");
  EXPECT_EQ(edit(bytes_of("Pyotr@Ivan"), keys).line, "Ivan");
  EXPECT_EQ(edit(bytes_of("a\x17\x04"), keys).line, "a\x17\x04") << "switched off, they are characters";
  // The capacity is counted in bytes. After "ab" one byte is left, so the two-byte letter is
  // refused whole, and the 'c' that follows still fits.
  Typed full = edit({"a", "b", "д", "c"}, {}, 3);
  EXPECT_EQ(full.line, "abc") << "a character that does not fit whole is refused";
  EXPECT_EQ(full.last, EditStep::echo);
  EXPECT_EQ(edit({"a", "b", "c", "d"}, {}, 3).last, EditStep::ignored);
  // what is rubbed out is room again, a character's bytes whole
  EXPECT_EQ(edit({"a", "b", "\x7f", "c", "d"}, {}, 3).line, "acd");
  // Erasing the two-byte letter must give back both its bytes; if only one came back, the 'c'
  // would not fit.
  EXPECT_EQ(edit({"д", "\x7f", "a", "b", "c"}, {}, 3).line, "abc");
  EXPECT_EQ(edit({"a", "b", "c", "\x15", "x", "y", "z"}, {}, 3).line, "xyz") << "after a kill";
  // "ab c" fills all 4 bytes; the word erase takes the 'c' and keeps the blank, so 'd' fits and
  // 'e' is refused.
  EXPECT_EQ(edit({"a", "b", " ", "c", "\x17", "d", "e"}, {}, 4).line, "ab d") << "after a word erase";
}

TEST(Utf8, CharactersAndCutEnds) {
  // The result is the length in bytes of the character at the start, and 0 if no valid one stands
  // there.
  EXPECT_EQ(utf8_char_at("д!"), 2u);
  EXPECT_EQ(utf8_char_at("\xe2\x82\xac"), 3u);
  EXPECT_EQ(utf8_char_at("\xe2\x82"), 0u) << "cut off";
  EXPECT_EQ(utf8_char_at("\xc0\xaf"), 0u) << "overlong";
  EXPECT_EQ(utf8_char_at("\xed\xa0\x80"), 0u) << "a surrogate";
  EXPECT_EQ(utf8_char_at("\x9b"), 0u) << "a continuation byte alone";
  EXPECT_EQ(utf8_decode("д"), U'д');
  // Counts the bytes at the end that begin a character but do not finish it, so that they can wait
  // for the rest. A finished character gives 0, and so do continuation bytes with no lead byte
  // before them.
  EXPECT_EQ(partial_utf8_tail("ab\xd0"), 1u);
  EXPECT_EQ(partial_utf8_tail("ab\xe2\x82"), 2u);
  EXPECT_EQ(partial_utf8_tail("abд"), 0u);
  EXPECT_EQ(partial_utf8_tail("\x82\x82"), 0u);
}

// The edges of every length and of the ranges where a lead byte's bits
// change: a mask one bit short, or a length one off, breaks some of them.
TEST(Utf8, EveryLengthAndRangeDecodes) {
  const std::vector<std::pair<std::string, char32_t>> cases = {
      {"\x7f", 0x7f},          {"\xc2\x80", 0x80},          {"\xdf\xbf", 0x7ff},
      {"\xe0\xa0\x80", 0x800},  {"\xe7\xbf\xbf", 0x7fff},     {"\xe8\x80\x80", 0x8000},
      {"\xe8\xaa\x9e", 0x8a9e},  // 語
      {"\xed\x9f\xbf", 0xd7ff},  {"\xee\x80\x80", 0xe000},     {"\xef\xbf\xbd", 0xfffd},
      {"\xf0\x90\x80\x80", 0x10000}, {"\xf0\x9f\x98\x80", 0x1f600}, {"\xf3\xbf\xbf\xbf", 0xfffff},
      {"\xf4\x8f\xbf\xbf", 0x10ffff},
  };
  for (const auto& [bytes, code] : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(code));
    EXPECT_EQ(utf8_length(static_cast<unsigned char>(bytes[0])), bytes.size());
    ASSERT_EQ(utf8_char_at(bytes + "x"), bytes.size());
    EXPECT_EQ(utf8_decode(bytes), code);
    EXPECT_EQ(partial_utf8_tail(cat({"a", bytes.substr(0, bytes.size() - 1)})), bytes.size() - 1);
    KeyDecode key = decode_key(bytes + "x", false, true);
    EXPECT_EQ(key.used, bytes.size()) << "one key";
  }
  EXPECT_EQ(utf8_char_at("\xf4\x90\x80\x80"), 0u) << "beyond U+10FFFF";
  EXPECT_EQ(utf8_char_at("\xe0\x9f\xbf"), 0u) << "overlong, three bytes";
  EXPECT_EQ(utf8_char_at("\xf0\x8f\xbf\xbf"), 0u) << "overlong, four bytes";
}

TEST(Utf8, AppendIsTheInverseOfDecode) {
  for (char32_t c : {U'\x7f', U'\x80', U'\x7ff', U'\x800', U'\xd7ff', U'\xe000', U'\xfffd', U'\x10000', U'\x10ffff'}) {
    std::string bytes;
    utf8_append(bytes, c);
    ASSERT_EQ(utf8_char_at(bytes), bytes.size()) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(utf8_decode(bytes), c);
  }
  std::string none;
  utf8_append(none, 0xd800);
  utf8_append(none, 0x110000);
  EXPECT_EQ(none, "") << "a surrogate, a value past U+10FFFF";
}

TEST(KeyDecoder, AUtf8CharacterIsOneKeyInAUtf8Locale) {
  KeyDecode d = decode_key("дx", false, true);
  // The key gives a single code, its lead byte, although two bytes are used up; `used` is what
  // tells the caller how long the character is.
  ASSERT_EQ(d.count, 1);
  EXPECT_EQ(d.used, 2u);
  EXPECT_EQ(d.codes[0], 0xd0);
  // A lead byte alone waits as an Esc does, and is given up as a key by itself after a silence or
  // when the next byte cannot continue it.
  EXPECT_TRUE(decode_key("\xd0", false, true).need_more);
  EXPECT_EQ(decode_key("\xd0", true, true).used, 1u) << "broken off: the lead byte alone";
  EXPECT_EQ(decode_key("\xd0x", false, true).used, 1u) << "not a continuation";
  EXPECT_EQ(decode_key("дx", false, false).used, 1u) << "another locale: a byte a key";
  KeyDecode centre = decode_key("\x1b[E", false, false);
  ASSERT_EQ(centre.count, 2);
  EXPECT_EQ(centre.codes[1], 76) << "keypad 5";
}

// What a line read rubs out is what its echo moved the cursor: a cell a
// glyph, wrapping included, a tab's whole stretch, nothing for controls.
// A model used (colours, a cluster, a scroll, an open cluster) and reset is
// a fresh one: the next write finds nothing of the old screen.
TEST(ScreenModel, ResetIsAFreshScreen) {
  ScreenModel m;
  model_clear(m, 0x1e);
  model_goto(m, 1, 25);
  model_write(m, std::string(80, 'z') + "e\xcc\x81", Flow::standard_output, 0x02, true, [](const TextStep&) {});
  ASSERT_GT(m.scrolls, 0);
  model_reset(m);
  const ScreenModel fresh;
  EXPECT_TRUE(std::equal(m.cells.begin(), m.cells.end(), fresh.cells.begin(), [](const ScreenCell& a, const ScreenCell& b) {
    return a.glyph == b.glyph && a.attribute == b.attribute && a.clustered == b.clustered;
  }));
  EXPECT_EQ(m.column, 1);
  EXPECT_EQ(m.row, 1);
  EXPECT_EQ(m.scrolls, 0);
  EXPECT_TRUE(m.clusters.empty());
  // the old screen's open cluster is gone: a mark joins nothing of it
  ScreenModel new_one;
  for (ScreenModel* each : {&m, &new_one}) model_write(*each, "\xcc\x81", Flow::standard_output, 0x07, true, [](const TextStep&) {});
  EXPECT_EQ(m.column, new_one.column);
  EXPECT_EQ(model_row(m, 1), model_row(new_one, 1));
  EXPECT_EQ(m.clusters, new_one.clusters);
}

TEST(ScreenModel, WriteTellsHowFarTheCursorMoved) {
  struct Case {
    const char* name;
    int column;
    std::string text;
    int moved, end_column, end_row;
  };
  const Case cases[] = {
      {"glyphs", 1, "abc", 3, 4, 1},
      {"tab from column 1", 1, "\t", 8, 9, 1},
      {"tab from column 3", 3, "\t", 6, 9, 1},
      {"tab from a stop goes to the next", 9, "\t", 8, 17, 1},
      {"tab from the column before a stop", 24, "\t", 1, 25, 1},
      {"tab from column 8", 8, "\t", 1, 9, 1},
      {"tab from column 73 stops in 80", 73, "\t", 7, 80, 1},
      {"two tabs", 1, "a\t\t", 16, 17, 1},
      {"tab at column 80 stays", 80, "\t", 0, 80, 1},
      {"wrap after column 80", 79, "xyz", 3, 2, 2},
      {"controls move no cell on", 5, "\r\a\x01", 0, 1, 1},
      {"C1 control dropped", 1, "a\xc2\x85" "b", 2, 3, 1},
      {"a letter is one cell", 1, "\xd0\x96", 1, 2, 1},
      {"a wide character is two", 1, "日本", 4, 5, 1},
      {"an emoji is two", 1, "😀", 2, 3, 1},
      {"a mark is none", 1, "e\u0301", 1, 2, 1},
      {"a flag is two", 1, "🇷🇺", 2, 3, 1},
      {"two flags are four", 1, "🇷🇺🇫🇷", 4, 5, 1},
      {"a lone regional indicator is one", 1, "🇷a", 2, 3, 1},
      {"VS16 makes a heart an emoji", 1, "❤\ufe0f", 2, 3, 1},
      {"VS16 after a letter changes nothing", 1, "a\ufe0f", 1, 2, 1},
      {"a joined sequence takes its first one's", 1, "👩\u200d💻", 2, 3, 1},
      {"a flag in column 80 stays one cell", 80, "🇷🇺", 1, 1, 2},
      {"a wide character in 79 and 80", 79, "日", 2, 1, 2},
      {"a wide character in 80 goes whole to the next row", 80, "日", 3, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenModel screen;
    screen.column = c.column;
    int moved = model_write(screen, c.text, Flow::standard_output, 0x07, true, [](const TextStep&) {});
    EXPECT_EQ(moved, c.moved);
    EXPECT_EQ(screen.column, c.end_column);
    EXPECT_EQ(screen.row, c.end_row);
  }
}

// The cells a wide character and a mark fill: the wide one's glyph on the
// left and 0 on the right, the mark with the character it follows, also
// across the wrap and on a wide one.
TEST(ScreenModel, WideCharactersTakeTwoCellsAndMarksJoinTheCellBefore) {
  ScreenModel s;
  s.column = 78;
  model_write(s, "e\u0301日\u0308語", Flow::standard_output, 0x07, true, [](const TextStep&) {});
  EXPECT_EQ(s.at(78, 1).glyph, U'e');
  EXPECT_EQ(model_cluster(s, s.at(78, 1)), U"e\u0301");
  EXPECT_EQ(s.at(79, 1).glyph, U'日');
  EXPECT_EQ(model_cluster(s, s.at(79, 1)), U"日\u0308");
  EXPECT_EQ(s.at(80, 1).glyph, 0u);
  EXPECT_EQ(s.at(1, 2).glyph, U'語');
  EXPECT_EQ(s.at(2, 2).glyph, 0u);
  EXPECT_EQ(s.column, 3);
  // a mark after the wrap joins the character in column 80
  ScreenModel t;
  t.column = 80;
  std::vector<bool> wrapped_before;
  model_write(t, "a\u0301日", Flow::standard_output, 0x07, true,
              [&](const TextStep& step) { wrapped_before.push_back(step.wrapped_before); });
  EXPECT_EQ(model_cluster(t, t.at(80, 1)), U"a\u0301");
  EXPECT_EQ(t.at(1, 2).glyph, U'日');
  EXPECT_EQ(wrapped_before, (std::vector<bool>{false, false, false}));
  ScreenModel u;
  u.column = 80;
  wrapped_before.clear();
  model_write(u, "日", Flow::standard_output, 0x07, true,
              [&](const TextStep& step) { wrapped_before.push_back(step.wrapped_before); });
  EXPECT_EQ(wrapped_before, (std::vector<bool>{true}));
}

// A cell holds a whole cluster, however it arrives: a flag's halves in two
// writes fill two cells, a third regional indicator begins a flag of its
// own, a move of the cursor in between keeps them apart.
TEST(ScreenModel, ACellHoldsAWholeCluster) {
  auto nothing = [](const TextStep&) {};
  ScreenModel s;
  EXPECT_EQ(model_write(s, "🇷", Flow::standard_output, 0x07, true, nothing), 1);
  EXPECT_EQ(model_write(s, "🇺", Flow::standard_output, 0x07, true, nothing), 1) << "the flag grows to two cells";
  model_write(s, "🇫👩\u200d👩\u200d👧", Flow::standard_output, 0x07, true, nothing);
  EXPECT_EQ(model_cluster(s, s.at(1, 1)), U"🇷🇺");
  EXPECT_EQ(s.at(2, 1).glyph, 0u);
  EXPECT_EQ(model_cluster(s, s.at(3, 1)), U"🇫");
  EXPECT_EQ(model_cluster(s, s.at(4, 1)), U"👩\u200d👩\u200d👧");
  EXPECT_EQ(s.column, 6);
  ScreenModel t;
  model_write(t, "🇷\r🇺", Flow::standard_output, 0x07, true, nothing);
  EXPECT_EQ(model_cluster(t, t.at(1, 1)), U"🇺") << "written over, not joined";
  // a cluster in column 80 row 25 scrolls up with its row and still joins
  ScreenModel u;
  u.column = 80;
  u.row = 25;
  model_write(u, "🏳\ufe0f\u200d🌈", Flow::standard_output, 0x07, true, nothing);
  EXPECT_EQ(model_cluster(u, u.at(80, 24)), U"🏳\ufe0f\u200d🌈");
  // clusters written over and over leave no heap of stale ones
  ScreenModel v;
  for (int i = 0; i < 10000; ++i) model_write(v, "\re\u0301", Flow::standard_output, 0x07, true, nothing);
  model_write(v, "\ra\u0308", Flow::standard_output, 0x07, true, nothing);
  EXPECT_LE(v.clusters.size(), std::size_t{ScreenModel::columns * ScreenModel::rows});
  EXPECT_EQ(model_cluster(v, v.at(1, 1)), U"a\u0308");
  // a screen full of clusters, each of its own marks, keeps each its own
  // through the dropping
  auto marked = [](int n) {  // two of the 112 combining marks after an o
    return std::u32string{U'o', static_cast<char32_t>(0x300 + n % 112), static_cast<char32_t>(0x300 + n / 112)};
  };
  auto write = [&](ScreenModel& m, const std::u32string& text) {
    std::string bytes;
    for (char32_t c : text) utf8_append(bytes, c);
    model_write(m, bytes, Flow::standard_output, 0x07, true, nothing);
  };
  ScreenModel w;
  const int last = ScreenModel::columns * ScreenModel::rows - 1;  // the last cell would scroll
  for (int n = 0; n < last; ++n) write(w, marked(n));
  // written over and over at the start of the last row
  for (int i = 1; i <= 3 * last; ++i) write(w, U"\r" + marked(i % 2));
  const int over = last - ScreenModel::columns + 1;
  for (int n = 0; n < last; ++n) {
    const ScreenCell& cell = w.at(n % ScreenModel::columns + 1, n / ScreenModel::columns + 1);
    ASSERT_EQ(model_cluster(w, cell), marked(n == over ? 1 : n)) << "cell " << n;
  }
  // and each goes up a row with its cell as the screen scrolls
  model_goto(w, 1, ScreenModel::rows);
  model_line_feed(w);
  for (int n = ScreenModel::columns; n < last; ++n) {
    const int up = n - ScreenModel::columns;
    const ScreenCell& cell = w.at(up % ScreenModel::columns + 1, up / ScreenModel::columns + 1);
    ASSERT_EQ(model_cluster(w, cell), marked(n == over ? 1 : n)) << "cell " << n << " a row up";
  }
  EXPECT_EQ(model_cluster(w, w.at(1, ScreenModel::rows)), U" ");
  // the whole screen written over with clusters, twice: as many kept as cells
  for (int pass = 1; pass <= 2; ++pass) {
    model_goto(w, 1, 1);
    for (int n = 0; n < last; ++n) write(w, marked(n + pass));
  }
  EXPECT_LE(w.clusters.size(), w.cells.size());
  EXPECT_EQ(model_cluster(w, w.at(80, 24)), marked(last - ScreenModel::columns + 2));
}

}  // namespace
}  // namespace servisy
