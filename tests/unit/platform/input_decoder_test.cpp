/*
 * Feeds InputDecoder the bytes a terminal sends and checks the key and mouse events that come out.
 * Bytes go in through Feed with a time in milliseconds, events are taken with Next until none is
 * left, and Show turns them into text for comparison with the expected events. The time is an
 * argument, so the tests of the Esc delay pass made-up times, in rising order, instead of
 * sleeping. Tables of cases drive the parameterized suites; the single tests cover what needs
 * several reads, another encoding or a terminal table of its own.
 */
#include "platform/input_decoder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "unit/support/built_locale.h"

namespace zantor::platform {
namespace {

// Events as text, so that a failure shows what came instead.
std::string Show(const InputEvent& e) {
  // The prefix keeps two keys with the same number apart: Shift-Tab is "extended 15", while the
  // character 15 is "char 15".
  if (e.type == InputEvent::Type::Key)
    return e.key.typed() ? "char " + std::to_string(e.key.ch()) : "extended " + std::to_string(e.key.scan());
  // Indexed by the numeric value of MouseAction, so the names must stand in the order of its
  // enumerators. A new action without a name here would print a wrong name or read past the end of
  // the array.
  static const char* names[] = {"Move",     "LeftDown", "LeftUp",  "RightDown", "RightUp",
                                "MiddleDown", "MiddleUp", "WheelUp", "WheelDown"};
  return std::string("mouse ") + names[static_cast<int>(e.mouse.action)] + " " + std::to_string(e.mouse.x) + "," +
         std::to_string(e.mouse.y);
}

std::vector<std::string> Shown(std::initializer_list<InputEvent> events) {
  std::vector<std::string> out;
  for (const InputEvent& e : events) out.push_back(Show(e));
  return out;
}

// Takes only the events that are ready. Bytes of an unfinished sequence stay in the decoder, to be
// completed by a later Feed or settled by Timeout.
std::vector<std::string> Drain(InputDecoder& d) {
  std::vector<std::string> out;
  while (auto e = d.Next()) out.push_back(Show(*e));
  return out;
}

// The decoder keeps its state between calls, so one sequence can be spread over several of them.
// Without a time the bytes arrive at 0, which suits only tests where no delay matters.
std::vector<std::string> Decode(InputDecoder& d, std::string_view bytes, uint64_t now = 0) {
  d.Feed(bytes, now);
  return Drain(d);
}

InputEvent K(Key k) { return InputEvent::Key(k); }
// Coordinates count from 1, as the terminal sends them: the SGR report 0;10;5 is expected as x 10,
// y 5.
InputEvent M(MouseAction a, int x, int y) { return InputEvent::Mouse(MouseEvent{a, x, y}); }

// ------------------------------------------------------------- per terminal

struct KeyCase {
  const char* what;
  // Made from a literal, so it ends at the first zero byte. A \x escape also swallows the hex
  // digits after it, which is why some literals are split: "\x1b" "c" is Esc and c, but "\x1bc"
  // would be one value too large for a char.
  std::string bytes;
  Key want;
};

// What the keys arrive as: the forms tmux sends, the xterm, VT220 and
// Linux console forms, and the xterm modifier forms.
const std::vector<KeyCase> CommonKeys = {
    {"F1 (SS3)", "\x1bOP", key::F(1)},
    {"F2 (SS3)", "\x1bOQ", key::F(2)},
    {"F3 (SS3)", "\x1bOR", key::F(3)},
    {"F4 (SS3)", "\x1bOS", key::F(4)},
    {"F1 (VT220)", "\x1b[11~", key::F(1)},
    {"F4 (VT220)", "\x1b[14~", key::F(4)},
    {"F1 (console)", "\x1b[[A", key::F(1)},
    {"F5 (console)", "\x1b[[E", key::F(5)},
    {"F5", "\x1b[15~", key::F(5)},
    {"F6", "\x1b[17~", key::F(6)},
    {"F9", "\x1b[20~", key::F(9)},
    {"F10", "\x1b[21~", key::F(10)},
    {"F11", "\x1b[23~", key::Extended(133)},
    {"F12", "\x1b[24~", key::Extended(134)},
    {"Alt-F10", "\x1b[21;3~", key::Extended(113)},
    {"Ctrl-PgUp", "\x1b[5;5~", key::Extended(132)},
    {"Ctrl-PgDn", "\x1b[6;5~", key::Extended(118)},
    {"Shift-F1", "\x1b[1;2P", key::Extended(84)},
    {"Ctrl-F12", "\x1b[24;5~", key::Extended(138)},
    {"Alt-F1 (old SS3 form)", "\x1bO3P", key::Extended(104)},
    {"Ctrl-Left", "\x1b[1;5D", key::Extended(115)},
    {"Ctrl-Home", "\x1b[1;5H", key::Extended(119)},
    {"Shift-Up is Up", "\x1b[1;2A", key::Up},
    {"Home ~", "\x1b[1~", key::Home},
    {"End ~", "\x1b[4~", key::End},
    {"Home SS3", "\x1bOH", key::Home},
    {"End SS3", "\x1bOF", key::End},
    {"Home CSI", "\x1b[H", key::Home},
    {"End CSI", "\x1b[F", key::End},
    {"Up", "\x1b[A", key::Up},
    {"Down SS3", "\x1bOB", key::Down},
    {"Right", "\x1b[C", key::Right},
    {"Left SS3", "\x1bOD", key::Left},
    {"Ins", "\x1b[2~", key::Ins},
    {"Del", "\x1b[3~", key::Del},
    {"PgUp", "\x1b[5~", key::PgUp},
    {"PgDn", "\x1b[6~", key::PgDn},
    {"Shift-Tab", "\x1b[Z", key::Extended(15)},
    {"Alt-T", "\x1bt", key::Extended(20)},
    {"Alt-T with Shift", "\x1bT", key::Extended(20)},
    {"Alt-X", "\x1bx", key::Extended(45)},
    {"Alt-C", "\x1b" "c", key::Alt('C')},
    {"Alt-I", "\x1bi", key::Alt('I')},
    {"Alt-1", "\x1b" "1", key::Extended(120)},
    {"Shift-F3", "\x1b[1;2R", key::ShiftF3},
    // The keypad in its application mode, which another program may have
    // left the terminal in: the characters of its keys.
    {"keypad +", "\x1bOk", key::Char('+')},
    {"keypad -", "\x1bOm", key::Char('-')},
    {"keypad *", "\x1bOj", key::Char('*')},
};

// Keys only the terminal's own terminfo entry knows.
const std::vector<std::pair<const char*, std::vector<KeyCase>>> OwnKeys = {
    {"xterm-256color", {{"Alt-F10 (kf58)", "\x1b[21;3~", key::Extended(113)}}},
    {"tmux-256color", {{"Ctrl-PgUp (kPRV5)", "\x1b[5;5~", key::Extended(132)}}},
    {"screen", {{"F12 (kf12)", "\x1b[24~", key::Extended(134)}}},
    {"linux", {{"Shift-F1 (kf13)", "\x1b[25~", key::Extended(84)}, {"Shift-F8 (kf20)", "\x1b[34~", key::Extended(91)}}},
};

// The parameter is the terminal's name, used both to look up its terminfo entry and to pick its
// rows of OwnKeys.
class KeysByTerminal : public ::testing::TestWithParam<const char*> {};

TEST_P(KeysByTerminal, DecodeTheKeysTheProgramUses) {
  const char* term = GetParam();
  std::vector<KeySequence> keys = TerminfoKeySequencesFor(term);
  // Stops here if the system has no entry for the terminal: with an empty table only the built-in
  // forms would be under test.
  ASSERT_FALSE(keys.empty()) << "no terminfo entry for " << term;
  // One decoder serves all the cases in turn, so a key that left bytes pending would also spoil
  // the case after it.
  InputDecoder d(keys);
  std::vector<KeyCase> cases = CommonKeys;
  // OwnKeys holds C strings; the name is made a std::string so that the text is compared, not the
  // addresses.
  for (auto& [t, own] : OwnKeys)
    if (std::string(t) == term) cases.insert(cases.end(), own.begin(), own.end());
  for (const KeyCase& c : cases)
    EXPECT_EQ(Decode(d, c.bytes), Shown({K(c.want)})) << term << ": " << c.what;
  // The whole lot in one read decodes the same, key by key.
  std::string all;
  std::vector<std::string> want;
  for (const KeyCase& c : cases) {
    // Nothing separates the keys, so the decoder must find the end of each from its bytes alone:
    // the Esc O P of F1 is followed directly by the Esc of F2.
    all += c.bytes;
    want.push_back(Show(K(c.want)));
  }
  EXPECT_EQ(Decode(d, all), want) << term;
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeysByTerminal,
                         ::testing::Values("xterm-256color", "tmux-256color", "screen", "linux"),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // "xterm-256color" becomes "xterm_256color".
                           std::string n = info.param;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST(InputDecoder, TerminalStringsTakePrecedenceOverTheBuiltInForms) {
  // A terminal whose Home key sends what is elsewhere Ins, and whose F1 is
  // a form no built-in knows.
  std::vector<KeySequence> keys = {{"\x1b[2~", key::Home}, {"\x1b[9z", key::F(1)}};
  InputDecoder d(keys);
  // The first two sequences come from the table. Esc [3~ is not in it and still gives Del, so a
  // terminal's table adds to the built-in forms and does not replace them.
  EXPECT_EQ(Decode(d, "\x1b[2~\x1b[9z\x1b[3~"), Shown({K(key::Home), K(key::F(1)), K(key::Del)}));
}

// ------------------------------------------------------------- plain bytes

struct BytesCase {
  const char* what;
  std::string bytes;
  std::vector<InputEvent> want;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BytesCase. It names the case in the output, where the struct would otherwise be printed as raw
// bytes.
void PrintTo(const BytesCase& c, std::ostream* os) { *os << c.what; }

// Shared by three tables: Table, Mouse and Broken. Their prefixes must differ, since they are part
// of the test names.
class PlainBytes : public ::testing::TestWithParam<BytesCase> {};

TEST_P(PlainBytes, Decode) {
  const BytesCase& c = GetParam();
  // A new decoder for each case, with no terminal table, so only the built-in forms apply. Timeout
  // is not called, so a case can expect only events that need no waiting.
  InputDecoder d;
  std::vector<std::string> want;
  for (const InputEvent& e : c.want) want.push_back(Show(e));
  EXPECT_EQ(Decode(d, c.bytes), want) << c.what;
}

// The UTF-8 rows go through Unicode: C3 A9 is U+00E9, which is byte 0x82 in the code page. The
// smiling face is byte 0x01 there, but as Char(1) it would pass for Ctrl-A, so NotInCodePage is
// expected. E0 81 81 is an overlong spelling of 'A' and must not give that letter.
INSTANTIATE_TEST_SUITE_P(
    Table, PlainBytes,
    ::testing::Values(
        BytesCase{"letters and digits", "aZ5", {K(key::Char('a')), K(key::Char('Z')), K(key::Char('5'))}},
        BytesCase{"Enter, Tab, Space", "\r\t ", {K(key::Enter), K(key::Tab), K(key::Space)}},
        BytesCase{"DEL and ^H are Backspace", "\x7f\x08", {K(key::Backspace), K(key::Backspace)}},
        BytesCase{"Ctrl letters", "\x01\x03\x1a", {K(key::Char(1)), K(key::Char(3)), K(key::Char(26))}},
        BytesCase{"UTF-8 to CP437", "\xc3\xa9\xc3\xbc\xe2\x96\x91\xc2\xa3",
                  {K(key::Char(0x82)), K(key::Char(0x81)), K(key::Char(0xB0)), K(key::Char(0x9C))}},
        BytesCase{"a character CP437 lacks: the euro, the en dash", "\xe2\x82\xac" "a" "\xe2\x80\x93",
                  {K(key::NotInCodePage), K(key::Char('a')), K(key::NotInCodePage)}},
        BytesCase{"a graphic form of a control byte is not a Ctrl key", "\xe2\x98\xba" "a",
                  {K(key::NotInCodePage), K(key::Char('a'))}},
        BytesCase{"a C1 control and an overlong form are no character", "\xc2\x9b" "a\xe0\x81\x81",
                  {K(key::Char('a'))}},
        BytesCase{"bytes that form no UTF-8 character are dropped", "\xe9" "a\xc3" "b\x80",
                  {K(key::Char('a')), K(key::Char('b'))}},
        BytesCase{"Alt-Backspace", "\x1b\x7f", {K(key::Extended(14))}}));

TEST(InputDecoder, OtherLocalesTakeLatin1AndUtf8Alike) {
  InputDecoder d({}, TextEncoding::Latin1());
  // E9 followed by 'a' cannot be UTF-8, so it is read as Latin-1. C3 A9 is a valid UTF-8 character
  // and gives one key, not the two Latin-1 characters of its bytes.
  EXPECT_EQ(Decode(d, "\xe9" "a\xfc" "\xc3\xa9"),
            Shown({K(key::Char(0x82)), K(key::Char('a')), K(key::Char(0x81)), K(key::Char(0x82))}));
  // One half, the currency sign, CSI.
  EXPECT_EQ(Decode(d, "\xbd\xa4\x9b"), Shown({K(key::Char(0xAB)), K(key::NotInCodePage)}));
  Decode(d, "\xe9", 0);  // could begin a UTF-8 character...
  d.Timeout(50);         // ...but nothing followed
  EXPECT_EQ(Drain(d), Shown({K(key::Char(0x82))}));
}

// The terminal's bytes in the locale's own character set: the same byte is
// another character in Latin-9 than in Latin-1.
TEST(InputDecoder, TheLocalesCharacterSetReadsTheBytes) {
  struct Case {
    const char* locale;
    std::string bytes;
    std::vector<InputEvent> want;
  };
  // The bytes apart, so that no two of them form a UTF-8 character.
  const std::string bytes = "\xe9" "a" "\xbd" "a" "\xa4";
  const InputEvent eAcute = K(key::Char(0x82)), oneHalf = K(key::Char(0xAB)), a = K(key::Char('a')),
                   none = K(key::NotInCodePage);
  // Only 0xBD tells the two ISO locales apart: one half is 0xAB in the code page, while the oe
  // ligature is not in it. 0xA4 gives the same event in both, as the code page has neither sign.
  // In UTF-8 the three lone bytes form no character, so just the leading C3 A9 and the two letters
  // arrive.
  const Case cases[] = {
      {"C.UTF-8", "\xc3\xa9" + bytes, {eAcute, a, a}},
      {"C", bytes, {eAcute, a, oneHalf, a, none}},  // no character above 0x7F: taken as Latin-1
      {"en_US.ISO-8859-1", bytes, {eAcute, a, oneHalf, a, none}},  // the currency sign
      {"en_US.ISO-8859-15", bytes, {eAcute, a, none, a, none}},   // oe, the euro
  };
  // Locales that could not be built are gathered and reported after the loop, because GTEST_SKIP
  // returns from the test at once and would leave the remaining cases unrun.
  std::string missing;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    const bool own = std::string(c.locale).starts_with("en_US");
    if (own && !zantor::testing::BuiltLocales::Have(c.locale)) {
      missing += std::string(" ") + c.locale;
      continue;
    }
    ASSERT_NE(std::setlocale(LC_CTYPE, c.locale), nullptr);
    InputDecoder d({}, TextEncoding::OfLocale());
    // The locale is process-wide, so it is put back before anything is decoded. The decoder must
    // therefore go on reading by the character set OfLocale found, whatever the locale is later.
    std::setlocale(LC_CTYPE, "C");
    std::vector<std::string> want;
    for (const InputEvent& e : c.want) want.push_back(Show(e));
    EXPECT_EQ(Decode(d, c.bytes), want);
  }
  if (!missing.empty()) GTEST_SKIP() << "localedef could not build" << missing;
}

// ------------------------------------------------------------- the Esc rule

TEST(InputDecoder, LoneEscArrivesAfterTheDelayAndNotBefore) {
  InputDecoder d;
  EXPECT_TRUE(Decode(d, "\x1b", 1000).empty());
  ASSERT_EQ(d.Deadline(), std::optional<uint64_t>(1000 + InputDecoder::EscTimeoutMs));
  // One millisecond short of the delay nothing may come out; at exactly 1050 the Esc must.
  // Together the two calls fix the delay at 50 ms with its end included.
  d.Timeout(1049);
  EXPECT_FALSE(d.HasEvent());
  d.Timeout(1050);
  EXPECT_EQ(Drain(d), Shown({K(key::Esc)}));
  EXPECT_EQ(d.Deadline(), std::nullopt);
}

// The delay starts again with each read. The last bytes come at 70, past 0 + 50 for the Esc but
// within 30 + 50 for the "[2", so the parts still join into Esc [23~.
TEST(InputDecoder, SequenceSplitAcrossReadsWithinTheDelayIsOneKey) {
  InputDecoder d;
  EXPECT_TRUE(Decode(d, "\x1b", 0).empty());
  EXPECT_TRUE(Decode(d, "[2", 30).empty());
  EXPECT_EQ(Decode(d, "3~", 70), Shown({K(key::Extended(133))}));  // 40 ms after the last byte
}

TEST(InputDecoder, ByteAfterTheDelayFollowsAnEsc) {
  InputDecoder d;
  Decode(d, "\x1b", 0);
  // No Timeout call comes between, so Feed itself must see that the Esc ran out at 50 and release
  // it before taking the 't'. Joined, the two would be Alt-T.
  EXPECT_EQ(Decode(d, "t", 60), Shown({K(key::Esc), K(key::Char('t'))}));
}

TEST(InputDecoder, EscEscIsTwoEscs) {
  InputDecoder d;
  // The second Esc cannot continue the first, so the first is released at once and only the second
  // waits.
  EXPECT_EQ(Decode(d, "\x1b\x1b", 0), Shown({K(key::Esc)}));
  d.Timeout(50);
  EXPECT_EQ(Drain(d), Shown({K(key::Esc)}));
  // Also where the table has a longer sequence beginning with Esc Esc: both
  // have waited out the delay, and nothing is left waiting.
  const KeySequence altUp[] = {{"\x1b\x1b[A", key::Extended(152)}};
  InputDecoder e(altUp);
  // Esc Esc now begins a known sequence, so neither can be released yet and no event is expected.
  EXPECT_EQ(Decode(e, "\x1b\x1b", 0), Shown({}));
  e.Timeout(50);
  EXPECT_EQ(Drain(e), Shown({K(key::Esc), K(key::Esc)}));
  EXPECT_EQ(e.Deadline(), std::nullopt);
}

TEST(InputDecoder, EscOLeftAloneIsAltO) {
  InputDecoder d;
  // Esc O also begins the SS3 keys, such as Esc O P for F1, so it has to wait before it can count
  // as Alt-O.
  Decode(d, "\x1bO", 0);
  d.Timeout(50);
  EXPECT_EQ(Drain(d), Shown({K(key::Extended(24))}));
}

// ------------------------------------------------------------- mouse

INSTANTIATE_TEST_SUITE_P(
    Mouse, PlainBytes,
    ::testing::Values(
        BytesCase{"SGR left press and release", "\x1b[<0;10;5M\x1b[<0;10;5m",
                  {M(MouseAction::LeftDown, 10, 5), M(MouseAction::LeftUp, 10, 5)}},
        BytesCase{"SGR right and middle", "\x1b[<2;3;4M\x1b[<2;3;4m\x1b[<1;80;25M",
                  {M(MouseAction::RightDown, 3, 4), M(MouseAction::RightUp, 3, 4), M(MouseAction::MiddleDown, 80, 25)}},
        BytesCase{"SGR wheel", "\x1b[<64;7;8M\x1b[<65;7;8M",
                  {M(MouseAction::WheelUp, 7, 8), M(MouseAction::WheelDown, 7, 8)}},
        BytesCase{"SGR motion, no button and dragging", "\x1b[<35;20;7M\x1b[<32;21;7M",
                  {M(MouseAction::Move, 20, 7), M(MouseAction::Move, 21, 7)}},
        BytesCase{"SGR with a modifier held", "\x1b[<16;2;2M", {M(MouseAction::LeftDown, 2, 2)}},
        BytesCase{"X10 press and release", "\x1b[M *%\x1b[M#*%",
                  {M(MouseAction::LeftDown, 10, 5), M(MouseAction::LeftUp, 10, 5)}},
        BytesCase{"X10 release ends the button that was pressed", "\x1b[M\"!!\x1b[M#!!",
                  {M(MouseAction::RightDown, 1, 1), M(MouseAction::RightUp, 1, 1)}},
        BytesCase{"X10 wheel and motion", "\x1b[M`!!\x1b[Ma!!\x1b[MC$%",
                  {M(MouseAction::WheelUp, 1, 1), M(MouseAction::WheelDown, 1, 1), M(MouseAction::Move, 4, 5)}},
        BytesCase{"X10 coordinates past 95", "\x1b[M \xe8\x21", {M(MouseAction::LeftDown, 200, 1)}}));

// ------------------------------------------------------------- broken input

// Every case ends with a 'z': the decoder must be back to normal by then.
INSTANTIATE_TEST_SUITE_P(
    Broken, PlainBytes,
    ::testing::Values(
        BytesCase{"unknown sequence is swallowed whole", "\x1b[99~z", {K(key::Char('z'))}},
        BytesCase{"unknown modifier form", "\x1b[1;5Jz", {K(key::Char('z'))}},
        BytesCase{"control byte breaks a sequence", "\x1b[2\x01z", {K(key::Char(1)), K(key::Char('z'))}},
        BytesCase{"Esc starts over", "\x1b[1;5\x1b[Az", {K(key::Up), K(key::Char('z'))}},
        BytesCase{"SGR mouse with too few numbers", "\x1b[<0;10Mz", {K(key::Char('z'))}},
        BytesCase{"SGR mouse on column or row 0", "\x1b[<0;0;5M\x1b[<35;7;0Mz", {K(key::Char('z'))}},
        BytesCase{"overlong sequence", "\x1b[" + std::string(100, '1') + "~z", {K(key::Char('z'))}},
        BytesCase{"stray UTF-8 bytes", "\xff\x80\xc3(z", {K(key::Char('(')), K(key::Char('z'))}}));

TEST(InputDecoder, SequenceBrokenOffIsDroppedAfterTheDelay) {
  InputDecoder d;
  Decode(d, "\x1b[21;", 0);
  // Unlike a lone Esc or Esc O, an unfinished Esc [ sequence gives no key when its time runs out;
  // its bytes are discarded.
  d.Timeout(50);
  EXPECT_FALSE(d.HasEvent());
  EXPECT_EQ(d.Deadline(), std::nullopt);
  EXPECT_EQ(Decode(d, "z", 60), Shown({K(key::Char('z'))}));
  Decode(d, "\xe2\x96", 100);  // half a character
  // Here the next read, not Timeout, meets the leftover: the two bytes from 100 yield no event and
  // the 'z' is decoded by itself.
  EXPECT_EQ(Decode(d, "z", 200), Shown({K(key::Char('z'))}));
}

}  // namespace
}  // namespace zantor::platform
