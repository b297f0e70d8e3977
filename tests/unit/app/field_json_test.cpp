// Setting values as JSON: what --list --format=json prints reads back into
// the very records it came from, bad ones included, and a changed value
// changes only its own bytes.
#include "app/field_json.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/area_report.h"
#include "areas/area_types.h"
#include "records/aka.h"
#include "records/file_area.h"
#include "records/msg_area.h"
#include "support/msg_records.h"
#include "support/temp_dir.h"

namespace zantor::app {
namespace {

using areas::Setting;
using areas::AreaFileType;
using areas::FieldValue;
using testing::TempDir;

struct Host {
  const char* file;
  const AreaFileType& table;
  AreaKind kind;
};
const Host Hosts[] = {
    {"FILECFG.PRO", areas::FileAreas(), AreaKind::Files},
    {"MESSAGES.PB", areas::Messages(), AreaKind::Messages},
    {"MSGAREAS.PB", areas::MsgAreas(), AreaKind::Messages},
};

const std::string AkaFile = testing::Aka(2, 250, 10, 0) + testing::Aka(21, 1, -2, 3);

// Records whose bytes run through every value: texts without their zero
// byte and with every code-page-437 character, choice codes outside their
// lists, indexes beyond AKA.PRO; and one record of zero bytes.
std::string Records(size_t size) {
  std::string s;
  for (int r = 0; r < 6; ++r)
    for (size_t i = 0; i < size; ++i) s += static_cast<char>(r == 5 ? 0 : 1 + (i * 31 + r * 50) % 255);
  return s;
}

Json Listed(const Host& h) {
  std::ostringstream out, err;
  EXPECT_EQ(ListAreas(h.kind, ListFormat::Json, out, err), 0) << err.str();
  return Json::parse(out.str());
}

TEST(FieldJson, TheListingReadsBackIntoItsRecordsUnchanged) {
  for (const Host& h : Hosts) {
    SCOPED_TRACE(h.file);
    TempDir dir;
    const std::string file = Records(h.table.recordSize);
    TempDir::Write(h.file, file);
    TempDir::Write("AKA.PRO", AkaFile);
    const records::AkaAddresses akas{std::span(reinterpret_cast<const uint8_t*>(AkaFile.data()), AkaFile.size())};
    const Json listed = Listed(h);
    ASSERT_EQ(listed.size(), 6u);
    for (size_t i = 0; i < listed.size(); ++i) {
      const Json& object = listed[i];
      EXPECT_EQ(object["record"], i + 1);
      EXPECT_EQ(object.size(), h.table.settings.size() + 1);
      std::vector<uint8_t> rec(file.begin() + static_cast<long>(i * h.table.recordSize),
                               file.begin() + static_cast<long>((i + 1) * h.table.recordSize));
      const std::vector<uint8_t> before = rec;
      for (const Setting& f : h.table.settings) {
        SCOPED_TRACE(std::string(f.name) + " of record " + std::to_string(i + 1));
        const ValueFromJson v = FromJson(object.at(std::string(f.name)));
        ASSERT_EQ(v.refusal, "");
        EXPECT_EQ(areas::Read(rec.data(), f, v.value, &akas), std::nullopt);
        EXPECT_EQ(rec, before);
      }
    }
  }
}

// A value changed in the listed JSON changes only its own bytes, and is
// listed so afterwards.
TEST(FieldJson, AChangedValueChangesOnlyItsField) {
  struct Change {
    size_t host;
    const char* setting;
    Json value;
  };
  const std::vector<Change> changes = {
      {0, "name", "Gr\u00FC\u00DFe \u2665"},
      {0, "groups", Json::array({9, 8, 7, 255})},
      {0, "notInTopFiles", false},
      {0, "flags", "-B----------------------------5-"},
      {0, "maxKb", -9999},
      {1, "msgKind", "netmail"},
      {1, "aka", "21:1/-2.3"},
      {1, "echoTag", "HARBOUR.CHAT"},
      {1, "qwkName", "HARBOUR"},
      {1, "replyBoard", 12},
      {1, "sysopName", std::string(35, 'S')},
      {2, "akaIndex", 0},
      {2, "sysopName", std::string(35, 'S')},
      {2, "allGroups", false},
  };
  for (const Change& c : changes) {
    const Host& h = Hosts[c.host];
    SCOPED_TRACE(std::string(h.file) + " " + c.setting);
    TempDir dir;
    const std::string file = Records(h.table.recordSize);
    TempDir::Write("AKA.PRO", AkaFile);
    const records::AkaAddresses akas{std::span(reinterpret_cast<const uint8_t*>(AkaFile.data()), AkaFile.size())};
    const Setting& f = *h.table.Find(c.setting);
    std::vector<uint8_t> rec(file.begin(), file.begin() + static_cast<long>(h.table.recordSize));
    const std::vector<uint8_t> before = rec;
    const ValueFromJson v = FromJson(c.value);
    ASSERT_EQ(v.refusal, "");
    ASSERT_EQ(areas::Read(rec.data(), f, v.value, &akas), std::nullopt);
    for (size_t i = 0; i < rec.size(); ++i) {
      if (i < f.field.offset || i >= static_cast<size_t>(f.field.offset + f.field.size)) {
        ASSERT_EQ(rec[i], before[i]) << i;
      }
    }
    EXPECT_NE(rec, before);
    TempDir::Write(h.file, std::string(rec.begin(), rec.end()));
    const Json again = Listed(h)[0][c.setting];
    EXPECT_EQ(again, c.setting == std::string("msgKind") ? Json("Netmail")
                     : c.setting == std::string("aka")   ? Json("21:1/-2.3")
                                                         : c.value);
  }
}

TEST(FieldJson, WhatIsNoValue) {
  struct Case {
    Json json;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {1.5, "1.5 is not a whole number"},
      {Json::array({1, "a"}), "an array may hold only whole numbers, not \"a\""},
      {Json::object({{"a", 1}}), "an object is not a value"},
      {"Euro \u20AC", "holds U+20AC \"\u20AC\", which code page 437 lacks"},
      {"tab\t", "holds U+0009, which code page 437 lacks"},
      {"DEL \x7F", "holds U+007F, which code page 437 lacks"},
      {"CSI \u009B", "holds U+009B, which code page 437 lacks"},
      {std::string("\xFF"), "holds U+FFFD (or bytes that are not UTF-8), which code page 437 lacks"},
      {Json(18446744073709551615ull), "18446744073709551615 is far too large"},
  };
  for (const Case& c : cases) EXPECT_EQ(FromJson(c.json).refusal, c.refusal) << c.json.dump();
  // An array or object inside an array is refused by what it is, not
  // shown: one nested 100,000 deep (a few hundred kilobytes of JSON) would
  // take more stack to show than there is.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_EQ(FromJson(Json::parse("[1, " + deep + "]")).refusal, "an array may hold only whole numbers, not an array");
  EXPECT_EQ(FromJson(Json::parse(R"([1, {"a": []}])")).refusal, "an array may hold only whole numbers, not an object");
  EXPECT_EQ(FromJson(nullptr).value, FieldValue::Nothing());
  EXPECT_EQ(FromJson(-3).value, FieldValue::Of(-3));
  // A whole number written as a fraction or with an exponent is that
  // number; one beyond any field is far too large.
  EXPECT_EQ(FromJson(Json::parse("5.0")).value, FieldValue::Of(5));
  EXPECT_EQ(FromJson(Json::parse("-1e2")).value, FieldValue::Of(-100));
  EXPECT_EQ(FromJson(Json::parse("-0.0")).value, FieldValue::Of(0));
  EXPECT_EQ(FromJson(Json::parse("1e19")).refusal, "1e+19 is far too large");
  EXPECT_EQ(FromJson(Json::parse("[1.0, 2, 0, 0]")).value, FieldValue::OfNumbers({1, 2, 0, 0}));
  EXPECT_EQ(FromJson(Json::parse("[1.5, 2, 0, 0]")).refusal, "1.5 is not a whole number");
  EXPECT_EQ(FromJson(Json::parse("[18446744073709551615, 0, 0, 0]")).refusal,
            "18446744073709551615 is far too large");
  EXPECT_EQ(FromJson(true).value, FieldValue::Yes(true));
  EXPECT_EQ(FromJson(Json::array({1, 2})).value, FieldValue::OfNumbers({1, 2}));
  // The glyphs of the control bytes are those bytes again.
  EXPECT_EQ(FromJson("\u25CB\u00E4\u2302").value, FieldValue::OfText("\x09\x84\x7F"));
}

// A number with a point or an exponent is whole exactly when its digits
// and exponent say so, however close the double it rounds to is to a whole
// number; one that is not is refused as it was written.
TEST(FieldJson, ANumberIsWholeAsItsTextSays) {
  struct Case {
    const char* text;
    std::variant<int64_t, std::string> taken;  // the number, or the refusal
  };
  const std::vector<Case> cases = {
      {"5.0", int64_t{5}},
      {"5e0", int64_t{5}},
      {"-1E+2", int64_t{-100}},
      {"0.0001e4", int64_t{1}},
      {"0.00012e4", "0.00012e4 is not a whole number"},
      {"1200e-2", int64_t{12}},
      {"-0.0", int64_t{0}},
      {"0e-400", int64_t{0}},
      {"9223372036854775807.0", INT64_MAX},
      {"-9223372036854775808.0", INT64_MIN},
      {"1e-400", "1e-400 is not a whole number"},
      {"0.5", "0.5 is not a whole number"},
      {"1.0000000000000001", "1.0000000000000001 is not a whole number"},
      {"123456789012345678.5", "123456789012345678.5 is not a whole number"},
      {"1e-99999999999999999999", "1e-99999999999999999999 is not a whole number"},
      {"9223372036854775808.0", "9223372036854775808.0 is far too large"},
      {"-9223372036854775809", "-9223372036854775809 is far too large"},
      {"1e19", "1e19 is far too large"},
      {"1e99999999999999999999", "1e99999999999999999999 is far too large"},
      // A long number is shown by its start.
      {"0.000000000000000000000000000000000000000000001",
       "0.00000000000000000000000000000000000000... is not a whole number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ValueFromJson v = FromJson(NumberFromText(c.text));
    if (const int64_t* n = std::get_if<int64_t>(&c.taken)) {
      EXPECT_EQ(v.refusal, "");
      EXPECT_EQ(v.value, FieldValue::Of(*n));
    } else {
      EXPECT_EQ(v.refusal, std::get<std::string>(c.taken));
    }
  }
  // In an array, each is taken or refused so.
  EXPECT_EQ(FromJson(Json::array({NumberFromText("2.0"), NumberFromText("0.1e1"), 0, 0})).value,
            FieldValue::OfNumbers({2, 1, 0, 0}));
  EXPECT_EQ(FromJson(Json::array({1, NumberFromText("2.5"), 0, 0})).refusal, "2.5 is not a whole number");
}

TEST(FieldJson, OneLineObjects) {
  Json o;
  o["z"] = 1;
  o["a"] = Json::array({1, 2});
  o["q"] = "x\"y\\\u00E4";
  o["n"] = nullptr;
  o["b"] = false;
  EXPECT_EQ(DumpOneLine(o), "{\"z\": 1, \"a\": [1,2], \"q\": \"x\\\"y\\\\\u00E4\", \"n\": null, \"b\": false}");
  EXPECT_EQ(DumpOneLine(Json::object()), "{}");
}

}  // namespace
}  // namespace zantor::app
