// The settings of the three area files: each setting shown and read back,
// its editor's limits refused with their reasons, bad records shown to
// their fields' ends and read back unchanged.
#include "areas/setting.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "areas/area_types.h"
#include "records/aka.h"
#include "records/file_area.h"
#include "records/msg_area.h"

namespace zantor::areas {
namespace {

using namespace records;

using Bytes = std::vector<uint8_t>;

// Pairs the table of settings with the record layout it has to agree with. Both members are
// references, so the objects behind them must outlive the array.
struct Layout {
  const AreaFileType& table;
  const RecordLayout& layout;
};
const Layout Layouts[] = {{FileAreas(), FileAreaLayout},
                          {Messages(), MessagesLayout.table},
                          {MsgAreas(), MsgAreasLayout.table}};

// A record in which no byte is zero and neighbouring bytes differ: texts
// without their zero byte, choice codes outside their lists.
Bytes Pattern(size_t size, uint8_t seed) {
  Bytes r(size);
  // The remainder runs from 0 to 254 and the added 1 keeps it off zero. With seed 3 the first
  // bytes are 4 and 41; neighbours differ by 37 modulo 255, and two different seeds below 255
  // differ at every position.
  for (size_t i = 0; i < size; ++i) r[i] = static_cast<uint8_t>(1 + (i * 37 + seed) % 255);
  return r;
}

// Three addresses; the second twice, so that an address names its first.
Bytes AkaFile() {
  Bytes b(4 * AkaRecordSize);
  // The columns are zone, net, node and point. Records 1 and 3, counted from 0, are the same
  // address, and its negative node checks that the numbers are kept signed.
  const int16_t a[4][4] = {{2, 250, 10, 0}, {21, 1, -2, 3}, {1, 101, 200, 0}, {21, 1, -2, 3}};
  for (int i = 0; i < 4; ++i) {
    uint8_t* r = b.data() + i * AkaRecordSize;
    SetI16(r, aka::zone, a[i][0]);
    SetI16(r, aka::net, a[i][1]);
    SetI16(r, aka::node, a[i][2]);
    SetI16(r, aka::point, a[i][3]);
  }
  return b;
}

// A value within the setting's limits, as far from 0 as they allow, and
// unlike any pattern.
FieldValue Sound(const Setting& f) {
  // One value for each kind. The tests store them all in one record, so settings that share bytes
  // must get values that agree: index 2 and the address 1:101/200 both mean record 2 of AkaFile.
  switch (f.kind) {
    case ValueKind::Text: {
      std::string t;
      // Even places get bytes from 0x80 up and odd places small letters, so the text starts 0x80,
      // 'b'. It holds no zero byte, which would be refused, and no blank at its end.
      for (int i = 0; i < f.length; ++i) t += static_cast<char>(i % 2 ? 'a' + i % 26 : 0x80 + i % 100);
      return FieldValue::OfText(t);
    }
    // A setting that allows negative numbers is tested at its lower end, such as -9999 for
    // maxFiles; the others at their upper end, such as 65535 for level.
    case ValueKind::Number: return FieldValue::Of(f.min < 0 ? f.min : f.max);
    case ValueKind::YesNo: return FieldValue::Yes(true);
    case ValueKind::Choice: {
      // The last choice offered, with the blanks that pad it in the list cut off. Offered must be
      // at least 1, since the unsigned subtraction would otherwise wrap to an index far outside
      // the list.
      std::string_view t = f.choices()[f.offered - 1u];
      return FieldValue::OfText(std::string(t.substr(0, t.find_last_not_of(' ') + 1)));
    }
    // The text has 32 places, and a set flag stands in its own: A is place 1, E place 5, the digit
    // 1 place 27 and the digit 6 place 32.
    case ValueKind::Flags: return FieldValue::OfText("A---E-G-------------------1----6");
    case ValueKind::Groups: return FieldValue::OfNumbers({255, 0, 7, 1});
    case ValueKind::AkaIndex: return FieldValue::Of(2);
    case ValueKind::Address: return FieldValue::OfText("1:101/200");
  }
  return {};
}

// The bytes outside a field.
Bytes Outside(const Bytes& rec, const Field& f) {
  // Joins what lies before the field to what lies after it, so two records compare equal here
  // exactly when they differ nowhere but in the field. The field must lie wholly inside the
  // record.
  Bytes out(rec.begin(), rec.begin() + f.offset);
  out.insert(out.end(), rec.begin() + f.offset + f.size, rec.end());
  return out;
}

TEST(AreaFileTypes, EachSettingIsAFieldOfItsLayout) {
  for (const Layout& l : Layouts) {
    SCOPED_TRACE(std::string(l.table.fileName));
    EXPECT_EQ(l.table.recordSize, l.layout.size);
    for (const Setting& f : l.table.settings) {
      SCOPED_TRACE(std::string(f.name));
      // Comparing addresses, not names, also shows that the name is unique in its table: a second
      // setting of the same name could not be found as well.
      EXPECT_EQ(l.table.Find(f.name), &f);
      // The setting aka has no field of its own in the layout. It is the address view of akaIndex
      // and must lie on the same two bytes.
      const Field& stored = l.layout.Find(f.name == "aka" ? "akaIndex" : f.name);
      EXPECT_EQ(f.field.offset, stored.offset);
      EXPECT_EQ(f.field.size, stored.size);
      // A text's editor leaves room for its zero byte.
      if (f.kind == ValueKind::Text) {
        EXPECT_LT(f.length, f.field.size);
      }
      // An empty label marks aka and no other setting, so the element loop below skips it.
      EXPECT_EQ(f.label().empty(), f.name == "aka");
      for (int e = 0; !f.label().empty() && e < f.elements(); ++e) EXPECT_FALSE(f.label(e).empty());
    }
  }
  // The first four settings of every layout, as the desktop lines and
  // --list have always begun.
  for (const Layout& l : Layouts) {
    EXPECT_EQ(l.table.settings[0].name, "name");
    EXPECT_EQ(l.table.settings[1].name, "groups");
    // Elements count from 0 while the labels count from 1, so element 3 is labelled Group #4.
    EXPECT_EQ(l.table.settings[1].label(3).substr(0, 8), "Group #4");
  }
}

// Shown from one record and read back into another, every setting takes
// the value, reads the same, and changes nothing outside its bytes.
TEST(AreaFileTypes, EverySettingReadsBackWhatItShows) {
  // The first loop fills one record with a Sound value for each setting; the second carries every
  // value over into a fresh record by itself. Filling the whole record first also shows that no
  // setting spoils another one's bytes, since the values are compared afterwards.
  const Bytes akaFile = AkaFile();
  const AkaAddresses akas{akaFile};
  for (const Layout& l : Layouts) {
    SCOPED_TRACE(std::string(l.table.fileName));
    Bytes from = Pattern(l.table.recordSize, 3);
    for (const Setting& f : l.table.settings) {
      // An assertion, because the comparisons below mean nothing if a value was not stored.
      ASSERT_EQ(Read(from.data(), f, Sound(f), &akas), std::nullopt) << f.name;
    }
    for (const Setting& f : l.table.settings) {
      SCOPED_TRACE(std::string(f.name));
      const FieldValue shown = Show(from.data(), f, &akas);
      // The address and the index are not held to their Sound values here; the round trip below
      // still covers both.
      if (f.kind != ValueKind::Address && f.name != "akaIndex") {
        EXPECT_EQ(shown, Sound(f));
      }
      // Seed 200 differs from seed 3 in every byte, so a byte wrongly carried over from the other
      // record would be noticed.
      Bytes to = Pattern(l.table.recordSize, 200);
      const Bytes before = to;
      EXPECT_EQ(Read(to.data(), f, shown, &akas), std::nullopt);
      EXPECT_EQ(Show(to.data(), f, &akas), shown);
      EXPECT_EQ(ShowText(to.data(), f, &akas), ShowText(from.data(), f, &akas));
      EXPECT_EQ(Outside(to, f.field), Outside(before, f.field));
      // A setting of several elements is read back once more, one element at a time, each into its
      // own copy of the untouched record, so that one element's write cannot hide another's.
      for (int e = 0; f.elements() > 1 && e < f.elements(); ++e) {
        Bytes one = before;
        EXPECT_EQ(Read(one.data(), f, Show(from.data(), f, &akas, e), &akas, e), std::nullopt);
        EXPECT_EQ(ShowText(one.data(), f, &akas, e), ShowText(from.data(), f, &akas, e));
        // A one-byte field made up for the comparison: element 2 of a setting at offset o may
        // change byte o + 2 and no other, not even its neighbours in the same setting.
        EXPECT_EQ(Outside(one, Field{"", static_cast<uint16_t>(f.field.offset + e), 1, FieldKind::U8}),
                  Outside(before, Field{"", static_cast<uint16_t>(f.field.offset + e), 1, FieldKind::U8}));
      }
      if (f.kind == ValueKind::Text) {
        // The bytes after the new zero byte stay as they were.
        const size_t n = shown.text.size();
        EXPECT_EQ(to[f.field.offset + n], 0);
        EXPECT_TRUE(std::equal(to.begin() + f.field.offset + n + 1, to.begin() + f.field.offset + f.field.size,
                               before.begin() + f.field.offset + n + 1));
      }
    }
  }
}

// A record that no editor could have written is shown as it is (texts to
// the end of their fields, codes outside their lists as numbers) and reads
// back unchanged; the same values are refused where they would change a
// record.
TEST(AreaFileTypes, BadRecordsAreShownAndReadBackUnchanged) {
  const Bytes akaFile = AkaFile();
  const AkaAddresses akas{akaFile};
  for (const Layout& l : Layouts) {
    SCOPED_TRACE(std::string(l.table.fileName));
    // One record serves all the settings here, since reading back what was shown must leave it as
    // it was; the comparison with before inside the loop holds that at each step.
    Bytes bad = Pattern(l.table.recordSize, 9);
    const Bytes before = bad;
    for (const Setting& f : l.table.settings) {
      SCOPED_TRACE(std::string(f.name));
      const FieldValue shown = Show(bad.data(), f);
      if (f.kind == ValueKind::Text) {
        // With no zero byte in the pattern the text runs to the end of its field and no further.
        // That is longer than the editor's limit, which is below the field size.
        EXPECT_EQ(shown.text.size(), f.field.size);
        EXPECT_EQ(ShowText(bad.data(), f), shown.text);
      }
      if (f.kind == ValueKind::Choice) {
        EXPECT_EQ(shown.kind, FieldValue::Kind::Number);
        EXPECT_EQ(ShowText(bad.data(), f), "code " + std::to_string(shown.number));
      }
      // The value is taken although it may lie outside the limits, because the record already
      // shows it. Otherwise a record with one bad setting could not be read back at all.
      EXPECT_EQ(Read(bad.data(), f, shown), std::nullopt);
      EXPECT_EQ(bad, before);
      // Built anew for each setting, and valid in all of them, so that the bad value would now be
      // a change and the limits apply.
      Bytes sound = Pattern(l.table.recordSize, 3);
      for (const Setting& g : l.table.settings) {
        ASSERT_EQ(Read(sound.data(), g, Sound(g), &akas), std::nullopt) << g.name;
      }
      const Bytes soundBefore = sound;
      // The kinds for which the pattern proves no refusal: any byte is a yes, a no or a group
      // number, and any 32 bits are flags. A number joins them only when its pattern bytes happen
      // to fall within the limits; texts and choices are left to be refused.
      const bool editorCouldGive = f.kind == ValueKind::YesNo || f.kind == ValueKind::Flags ||
                                   f.kind == ValueKind::Groups ||
                                   f.kind == ValueKind::AkaIndex || f.kind == ValueKind::Address ||
                                   (f.kind == ValueKind::Number && shown.number >= f.min && shown.number <= f.max);
      if (!editorCouldGive) {
        EXPECT_NE(Read(sound.data(), f, shown), std::nullopt);
        // A refusal comes before any byte is written, so the record is whole afterwards.
        EXPECT_EQ(sound, soundBefore);
      }
    }
  }
}

struct Limit {
  const AreaFileType& table;
  std::string_view setting;
  FieldValue value;
  std::optional<std::string> refusal;  // nothing: taken
  // Counted from 0; the default addresses the setting as a whole. For groups the whole takes four
  // numbers, while element 2 takes one.
  int element = AllElements;
};

TEST(AreaFileTypes, TheEditorsLimitsAreRefusedWithTheirReasons) {
  const AreaFileType &files = FileAreas(), &messages = Messages(),
                   &older = MsgAreas();
  using V = FieldValue;
  // Most limits come in pairs, the last value taken and the first one refused: level takes 65535
  // and refuses 65536. AkaFile has four records counted from 0, so akaIndex takes 3 and refuses 4.
  // The text with a zero byte is built with its length given, since a plain literal would end at
  // that byte.
  const std::vector<Limit> cases = {
      {files, "level", V::Of(65535), {}},
      {files, "level", V::Of(65536), "65536 is outside 0 to 65535"},
      {files, "level", V::Of(-1), "-1 is outside 0 to 65535"},
      {files, "level", V::OfText("10"), "must be a number"},
      {files, "maxFiles", V::Of(32767), {}},
      {files, "maxFiles", V::Of(-9999), {}},
      {files, "maxFiles", V::Of(32768), "32768 is outside -9999 to 32767"},
      {files, "maxKb", V::Of(-10000), "-10000 is outside -9999 to 32767"},
      {files, "groups", V::OfNumbers({1, 2, 3, 255}), {}},
      {files, "groups", V::OfNumbers({1, 2, 3, 256}), "group 4: 256 is outside 0 to 255"},
      {files, "groups", V::OfNumbers({1, 2, 3}), "must be 4 group numbers"},
      {files, "groups", V::Of(300), "300 is outside 0 to 255", 2},
      {files, "groups", V::Of(12), {}, 2},
      {files, "name", V::OfText(std::string(79, 'n')), {}},
      {files, "name", V::OfText(std::string(80, 'n')), "80 characters where 79 fit"},
      {files, "fileLocation", V::OfText(std::string("C:\0X", 4)), "holds a zero byte"},
      {files, "notInTopFiles", V::Yes(false), {}},
      {files, "notInTopFiles", V::Of(0), "must be true or false"},
      {files, "flags", V::OfText("abcdefghijklmnopqrstuvwxyz123456"), {}},
      {files, "flags", V::OfText("ABC"),
       "\"ABC\" is not 32 flags: each letter of ABCDEFGHIJKLMNOPQRSTUVWXYZ123456 in its place, or -"},
      {files, "flags", V::OfText("-X------------------------------"),
       "character 2 of \"-X------------------------------\" is \"X\": flag 2 is B or -"},
      {messages, "name", V::OfText(std::string(80, 'n')), {}},
      {messages, "name", V::OfText(std::string(81, 'n')), "81 characters where 80 fit"},
      {older, "name", V::OfText(std::string(31, 'n')), "31 characters where 30 fit"},
      {older, "path", V::OfText(std::string(80, 'p')), "80 characters where 79 fit"},
      {messages, "originLine", V::OfText(std::string(62, 'o')), "62 characters where 61 fit"},
      {messages, "sysopName", V::OfText(std::string(35, 's')), {}},
      {messages, "sysopName", V::OfText(std::string(36, 's')), "36 characters where 35 fit"},
      {older, "sysopName", V::OfText(std::string(35, 's')), {}},
      {older, "sysopName", V::OfText(std::string(36, 's')), "36 characters where 35 fit"},
      {messages, "echoTag", V::OfText(std::string(61, 'E')), "61 characters where 60 fit"},
      {messages, "qwkName", V::OfText(std::string(12, 'Q')), {}},
      {messages, "qwkName", V::OfText(std::string(13, 'Q')), "13 characters where 12 fit"},
      {messages, "replyBoard", V::Of(32767), {}},
      {messages, "replyBoard", V::Of(-1), "-1 is outside 0 to 32767"},
      {messages, "killUnreadDays", V::Of(999), {}},
      {messages, "killUnreadDays", V::Of(1000), "1000 is outside -99 to 999"},
      {older, "killRcvdDays", V::Of(-100), "-100 is outside -99 to 999"},
      {messages, "maxMsgs", V::Of(10000), "10000 is outside -999 to 9999"},
      {messages, "maxMsgs", V::Of(-999), {}},
      {messages, "readLevel", V::Of(70000), "70000 is outside 0 to 65535"},
      {messages, "msgKind", V::OfText("echomail"), {}},
      {messages, "msgKind", V::OfText("Echo"), "\"Echo\" is not Local, Netmail, EchoMail or Pvt EchoMail"},
      {messages, "msgKind", V::Of(2), "must be a text"},
      {messages, "nameOption", V::OfText("Fixed Alias (enforced)"), {}},
      {older, "nameOption", V::OfText("Fixed Alias (enforced)"),
       "\"Fixed Alias (enforced)\" is not Real Names Only, Free Alias or Fixed Alias (or real name)"},
      {messages, "allGroups", V::OfText("yes"), "must be true or false"},
      {messages, "akaIndex", V::Of(3), {}},
      {messages, "akaIndex", V::Of(4), "4 is beyond the 4 records of AKA.PRO"},
      {messages, "aka", V::OfText("21:1/-2.3"), {}},
      {messages, "aka", V::OfText("9:9/9.9"), "9:9/9.9 is not in AKA.PRO"},
      {messages, "aka", V::OfText("9:9"), "\"9:9\" is not an address (zone:net/node.point)"},
      {messages, "aka", V::Of(1), "must be a text"},
  };
  const Bytes akaFile = AkaFile();
  const AkaAddresses akas{akaFile};
  for (const Limit& c : cases) {
    SCOPED_TRACE(std::string(c.table.fileName) + " " + std::string(c.setting));
    const Setting* f = c.table.Find(c.setting);
    // Stops the test before the pointer is used: a misspelt setting name gives null from Find.
    ASSERT_NE(f, nullptr);
    Bytes rec(c.table.recordSize, 0);
    const Bytes before = rec;
    // Read returns nothing when it takes the value, just as an empty refusal stands for taken, so
    // one comparison covers both outcomes and the exact wording.
    EXPECT_EQ(Read(rec.data(), *f, c.value, &akas, c.element), c.refusal);
    if (c.refusal) {
      EXPECT_EQ(rec, before);
    } else if (f->kind != ValueKind::Choice && f->kind != ValueKind::Flags) {
      // What was taken is shown again (a choice and the flags as the list
      // and the letters spell them).
      EXPECT_EQ(Show(rec.data(), *f, &akas, c.element), c.value);
    }
  }
  // Choices are matched without regard to case but stored as a code, so the text shown afterwards
  // has the list's spelling, not the one given.
  Bytes spelt(messages.recordSize, 0);
  ASSERT_EQ(Read(spelt.data(), *messages.Find("msgKind"), V::OfText("echomail")), std::nullopt);
  EXPECT_EQ(Show(spelt.data(), *messages.Find("msgKind")), V::OfText("EchoMail"));
  // Without AKA.PRO an index is any number, and no address is known.
  Bytes rec(messages.recordSize, 0);
  // With no list of addresses there is no record count to hold the index against, so the whole
  // 16-bit range is open; an address cannot be turned into an index and is refused.
  EXPECT_EQ(Read(rec.data(), *messages.Find("akaIndex"), V::Of(65535)), std::nullopt);
  EXPECT_EQ(Read(rec.data(), *messages.Find("aka"), V::OfText("2:250/10.0")),
            "there is no AKA.PRO to find 2:250/10.0 in");
}

// How a screen shows each kind, and how a value is stored.
TEST(AreaFileTypes, ScreenTextsAndStoredBytes) {
  const AreaFileType& files = FileAreas();
  const AreaFileType& messages = Messages();
  const Bytes akaFile = AkaFile();
  const AkaAddresses akas{akaFile};
  Bytes f(files.recordSize, 0);
  // Show gives the stored sense and ShowText the screen's, which is the opposite for this setting:
  // byte 0 is shown as false but reads Yes on the screen, and byte 1 is true and reads No.
  EXPECT_EQ(ShowText(f.data(), *files.Find("notInTopFiles")), "Yes");  // stored inverted
  EXPECT_EQ(ShowText(f.data(), *files.Find("freeArea")), "No");
  EXPECT_EQ(Show(f.data(), *files.Find("notInTopFiles")), FieldValue::Yes(false));
  ASSERT_EQ(Read(f.data(), *files.Find("notInTopFiles"), FieldValue::Yes(true)), std::nullopt);
  EXPECT_EQ(f[251], 1);
  EXPECT_EQ(ShowText(f.data(), *files.Find("notInTopFiles")), "No");
  ASSERT_EQ(Read(f.data(), *files.Find("allGroups"), FieldValue::Yes(true)), std::nullopt);
  EXPECT_EQ(f[257], 1);
  // Read leaves a value alone that the record already shows, so the 2 stays. Store, tested further
  // down, would make it 1.
  f[246] = 2;  // any byte but 0 is yes, and kept when read back as yes
  EXPECT_EQ(Read(f.data(), *files.Find("cdromFlags"), FieldValue::Yes(true)), std::nullopt);
  EXPECT_EQ(f[246], 2);
  ASSERT_EQ(Read(f.data(), *files.Find("flags"), FieldValue::OfText("A---E---------------------1----6")), std::nullopt);
  // The first flag is the highest bit: A is bit 31 (0x80000000), E bit 27 (0x08000000), the digit
  // 1 in place 27 is bit 5 (0x20) and the digit 6 bit 0 (0x01).
  EXPECT_EQ(GetU32(f.data(), file::flags), 0x88000021u);
  ASSERT_EQ(Read(f.data(), *files.Find("groups"), FieldValue::OfNumbers({1, 22, 0, 255})), std::nullopt);
  EXPECT_EQ(ShowText(f.data(), *files.Find("groups")), "1,22,0,255");
  EXPECT_EQ(ShowText(f.data(), *files.Find("groups"), nullptr, 1), "22");
  ASSERT_EQ(Read(f.data(), *files.Find("maxKb"), FieldValue::Of(-1)), std::nullopt);
  // -1 is stored as the 16-bit value 0xFFFF, which fills both bytes of the field and stops short
  // of byte 251, where notInTopFiles is.
  EXPECT_EQ(f[249], 0xFF);
  EXPECT_EQ(f[250], 0xFF);

  Bytes m(messages.recordSize, 0);
  // Written straight into the record, since Read would refuse a code that is not in the list.
  m[messages.Find("msgBase")->field.offset] = 187;
  EXPECT_EQ(ShowText(m.data(), *messages.Find("msgBase")), "code 187");
  EXPECT_EQ(Show(m.data(), *messages.Find("msgBase")), FieldValue::Of(187));
  // Blanks around the text and its case do not matter; what is stored is the code, here 2.
  ASSERT_EQ(Read(m.data(), *messages.Find("msgBase"), FieldValue::OfText("  fido *.msg ")), std::nullopt);
  EXPECT_EQ(m[messages.Find("msgBase")->field.offset], 2);
  EXPECT_EQ(ShowText(m.data(), *messages.Find("msgBase")), "Fido *.MSG");
  EXPECT_EQ(ShowText(m.data(), *messages.Find("msgType")), "Private/Public");
  // Index 19 lies beyond the four records. The screen then names the number for both settings,
  // while Show has no address to give for aka but still gives the number for akaIndex.
  SetU16(m.data(), messages.Find("akaIndex")->field, 19);
  EXPECT_EQ(ShowText(m.data(), *messages.Find("akaIndex"), &akas), "#19, not in AKA.PRO");
  EXPECT_EQ(ShowText(m.data(), *messages.Find("aka"), &akas), "#19, not in AKA.PRO");
  EXPECT_EQ(Show(m.data(), *messages.Find("aka"), &akas), FieldValue::Nothing());
  EXPECT_EQ(Show(m.data(), *messages.Find("akaIndex"), &akas), FieldValue::Of(19));
  // An address is the first record that has it.
  ASSERT_EQ(Read(m.data(), *messages.Find("aka"), FieldValue::OfText("21:1/-2.3"), &akas), std::nullopt);
  // Records 1 and 3 hold this address and the lower one is stored, so reading an address back can
  // move an index of 3 to 1.
  EXPECT_EQ(GetU16(m.data(), messages.Find("akaIndex")->field), 1);
  EXPECT_EQ(ShowText(m.data(), *messages.Find("akaIndex"), &akas), "21:1/-2.3");
  // The index is a sound one, but without the list of addresses it cannot be turned into one, so
  // the text is the same as for an index out of range.
  EXPECT_EQ(ShowText(m.data(), *messages.Find("akaIndex")), "#1, not in AKA.PRO");
}

// The settings' own store, which the global change writes through and
// Read ends in: it stores what it is given even where the record shows it
// already (a yes over a byte of 5), cuts a text to its field, keeps a
// number in the field's width, and takes no value of another kind. Nothing
// outside the field changes.
TEST(AreaFileTypes, TheStoreKeepsAValueInItsField) {
  struct Case {
    const AreaFileType& type;
    std::string_view setting;
    std::string before;  // the field's bytes
    FieldValue value;
    int element;
    // What Store returns. False goes with a field left as it was, so in those cases after repeats
    // before.
    bool stored;
    std::string after;
  };
  // The length of 2 is given because the literal would otherwise end at its zero byte. The bytes
  // are the number 10, low byte first.
  const std::string longText(90, 'A'), Ten("\x0A\x00", 2);
  // Numbers are cut to the field's width: -9999 is 0xD8F1, stored as F1 D8, and 300 is 0x12C, of
  // which a group's single byte keeps 2C. A choice or an address must come as its code or index,
  // since turning a text into one is Read's part; that is why "Local" is not stored here.
  const Case cases[] = {
      {FileAreas(), "freeArea", "\x05", FieldValue::Yes(true), AllElements, true, "\x01"},
      {FileAreas(), "notInTopFiles", "\x05", FieldValue::Yes(false), AllElements, true, std::string(1, '\0')},
      {FileAreas(), "level", Ten, FieldValue::Of(-1), AllElements, true, "\xFF\xFF"},
      {FileAreas(), "maxFiles", Ten, FieldValue::Of(-9999), AllElements, true, "\xF1\xD8"},
      {FileAreas(), "groups", "\x01\x02\x03\x04", FieldValue::Of(300), 2, true, "\x01\x02\x2C\x04"},
      {FileAreas(), "listFile", std::string(80, 'x'), FieldValue::OfText(longText), AllElements, true,
       std::string(79, 'A') + '\0'},
      {Messages(), "msgKind", "\x01", FieldValue::Of(3), AllElements, true, "\x03"},
      {Messages(), "aka", std::string(2, '\0'), FieldValue::Of(2), AllElements, true, std::string("\x02\x00", 2)},
      {FileAreas(), "level", Ten, FieldValue::OfText("5"), AllElements, false, Ten},
      {FileAreas(), "groups", "\x01\x02\x03\x04", FieldValue::OfNumbers({9, 9, 9}), AllElements, false,
       "\x01\x02\x03\x04"},
      {Messages(), "msgKind", "\x01", FieldValue::OfText("Local"), AllElements, false, "\x01"},
  };
  for (const Case& c : cases) {
    const Setting& f = *c.type.Find(c.setting);
    SCOPED_TRACE(std::string(c.setting));
    Bytes rec = Pattern(c.type.recordSize, 11);
    // Puts the case's bytes over the pattern, so before must be just as long as the field. The
    // pattern around it makes a write past either end visible.
    std::copy(c.before.begin(), c.before.end(), rec.begin() + f.field.offset);
    const Bytes before = rec;
    EXPECT_EQ(Store(rec.data(), f, c.value, c.element), c.stored);
    EXPECT_EQ(std::string(rec.begin() + f.field.offset, rec.begin() + f.field.offset + f.field.size), c.after);
    EXPECT_EQ(Outside(rec, f.field), Outside(before, f.field));
  }
}

// In MESSAGES.PB the host's reply area follows the sysop name at 306: the
// name takes 35 characters so that its zero byte stays at 305, and a stored
// name without its zero byte is shown to 305, not into the reply area.
TEST(AreaFileTypes, TheSysopNameLeavesTheReplyAreaAlone) {
  const AreaFileType& messages = Messages();
  const Setting &sysop = *messages.Find("sysopName"), &reply = *messages.Find("replyBoard");
  // The name's field is bytes 270 to 305, 36 in all, and the reply area begins at the very next
  // byte. One byte too many would change the reply area's low byte.
  EXPECT_EQ(sysop.field.offset + sysop.field.size, 306);
  EXPECT_EQ(reply.field.offset, 306);
  EXPECT_EQ(messages.Find("echoTag")->field.offset, 308);
  EXPECT_EQ(messages.Find("qwkName")->field.offset, 369);
  Bytes rec = Pattern(messages.recordSize, 5);
  // A known number in the reply area, stored before the name is touched, so that a name running
  // over its end would show up in it.
  ASSERT_EQ(Read(rec.data(), reply, FieldValue::Of(0x1234)), std::nullopt);
  const Bytes before = rec;
  // The pattern has no zero byte, so the name shown is all 36 bytes of the field, one more than
  // the editor would take.
  EXPECT_EQ(Show(rec.data(), sysop).text, std::string(rec.begin() + 270, rec.begin() + 306));
  EXPECT_EQ(Show(rec.data(), reply), FieldValue::Of(0x1234));
  EXPECT_NE(Read(rec.data(), sysop, FieldValue::OfText(std::string(36, 'S'))), std::nullopt);
  ASSERT_EQ(Read(rec.data(), sysop, FieldValue::OfText(std::string(35, 'S'))), std::nullopt);
  EXPECT_EQ(rec[305], 0);
  EXPECT_EQ(Show(rec.data(), reply), FieldValue::Of(0x1234));
  EXPECT_EQ(Outside(rec, sysop.field), Outside(before, sysop.field));

  // So in MSGAREAS.PB, where the reply area starts at 241: the zero byte of
  // the longest name is byte 240, and a name without one is shown to 240.
  const Setting& older = *MsgAreas().Find("sysopName");
  // The same field of 36 bytes at another place: 205 to 240.
  Bytes old = Pattern(MsgAreasLayout.size, 5);
  const Bytes oldBefore = old;
  EXPECT_EQ(Show(old.data(), older).text, std::string(old.begin() + 205, old.begin() + 241));
  EXPECT_NE(Read(old.data(), older, FieldValue::OfText(std::string(36, 'S'))), std::nullopt);
  ASSERT_EQ(Read(old.data(), older, FieldValue::OfText(std::string(35, 'S'))), std::nullopt);
  EXPECT_EQ(old[240], 0);
  EXPECT_EQ(old[241], oldBefore[241]);
  EXPECT_EQ(Outside(old, older.field), Outside(oldBefore, older.field));
  // The older layout has the bytes of the reply area but offers no setting for them, so callers
  // must be ready for null here.
  EXPECT_EQ(MsgAreas().Find("replyBoard"), nullptr);
}

TEST(AreaFileTypes, TheKeysOfTheFieldMenus) {
  // FindKey fills this in when it is given, with the element the key stands for, counted from 0: H
  // is the third group of the file areas, N the fourth of the messages.
  int element = -1;
  EXPECT_EQ(FileAreas().FindKey('B')->name, "level");
  EXPECT_EQ(FileAreas().FindKey('3')->name, "listFile");
  EXPECT_EQ(FileAreas().FindKey('H', &element)->name, "groups");
  EXPECT_EQ(element, 2);
  EXPECT_EQ(FileAreas().FindKey('M'), nullptr);
  const AreaFileType& messages = Messages();
  EXPECT_EQ(messages.FindKey('I')->name, "akaIndex");
  EXPECT_EQ(messages.FindKey('N', &element)->name, "groups");
  EXPECT_EQ(element, 3);
  EXPECT_EQ(messages.FindKey('2')->name, "path");
  EXPECT_EQ(messages.FindKey('V'), nullptr);
  // Key 0 marks a setting without a key, as replyBoard has below. Looking up 0 must therefore find
  // nothing instead of the first setting of that sort.
  EXPECT_EQ(messages.FindKey(0), nullptr);
  EXPECT_EQ(messages.Find("replyBoard")->keys[0].key, 0);
}

TEST(AkaAddresses, ParsedAsWrittenAndFound) {
  // The point may be left out and is then 0. The whole text must be an address: a blank at either
  // end, an unfinished part or a number too large for 16 bits gives nothing.
  EXPECT_EQ(ParseAka("2:250/-1.12"), (AkaNumbers{2, 250, -1, 12}));
  EXPECT_EQ(ParseAka("1:101/200"), (AkaNumbers{1, 101, 200, 0}));
  for (const char* bad : {"", "1", "1:2", "1:2/", "1:2/3.", "1:2/3.4.5", "1:2/3.4 ", " 1:2/3", "1:2/70000", "a:b/c"})
    EXPECT_EQ(ParseAka(bad), std::nullopt) << bad;
  const Bytes file = AkaFile();
  const AkaAddresses akas{file};
  EXPECT_EQ(akas.count(), 4u);
  EXPECT_EQ(akas.Address(1), "21:1/-2.3");
  EXPECT_EQ(akas.Address(4), std::nullopt);
  // The lower of the two equal records is returned. All four numbers must match, so the same
  // address with point 4 is not found.
  EXPECT_EQ(akas.IndexOf({21, 1, -2, 3}), 1u);
  EXPECT_EQ(akas.IndexOf({21, 1, -2, 4}), std::nullopt);
}

}  // namespace
}  // namespace zantor::areas
