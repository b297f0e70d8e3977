#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "records/aka.h"
#include "records/file_area.h"
#include "records/msg_area.h"

namespace zantor::records {
namespace {

// Each table lists its fields in order, touching end to end from byte 0 to
// the last byte of the record: no gap, no overlap.
TEST(Layouts, EveryTableCoversItsRecordWithoutOverlap) {
  for (const RecordLayout* l : {&FileAreaLayout, &MessagesLayout.table, &MsgAreasLayout.table, &AkaLayout}) {
    SCOPED_TRACE(std::string(l->name));
    size_t next = 0;
    for (const Field& f : l->fields) {
      EXPECT_EQ(f.offset, next) << f.name;
      next = f.offset + f.size;
    }
    EXPECT_EQ(next, l->size);
  }
}

// The named fields of a message layout are the table's own entries.
TEST(Layouts, MessageFieldsAreInTheirTable) {
  for (const MsgAreaLayout* l : {&MessagesLayout, &MsgAreasLayout}) {
    EXPECT_EQ(l->size, l->table.size);
    for (const Field* f : {&l->areaNumber, &l->name, &l->msgType, &l->msgKind, &l->msgBase, &l->path,
                           &l->nameOption, &l->readLevel, &l->readFlags, &l->writeLevel, &l->writeFlags,
                           &l->sysopLevel, &l->sysopFlags, &l->originLine, &l->akaIndex, &l->killRcvdDays,
                           &l->killUnreadDays, &l->maxMsgs, &l->sysopName, &l->groups, &l->allGroups}) {
      const Field& t = l->table.Find(f->name);
      EXPECT_EQ(t.offset, f->offset) << f->name;
      EXPECT_EQ(t.size, f->size) << f->name;
    }
  }
}

TEST(Layouts, OffsetsTheHostDefines) {
  struct Case {
    const MsgAreaLayout& l;
    uint16_t name, path, pathSize, readLevel, sysopName, sysopNameSize, groups, allGroups;
  };
  // In both layouts the host's reply area follows 36 bytes of sysop name.
  for (const Case& c : {Case{MessagesLayout, 4, 88, 81, 170, 270, 36, 382, 386},
                        Case{MsgAreasLayout, 2, 36, 80, 117, 205, 36, 277, 281}}) {
    EXPECT_EQ(c.l.name.offset, c.name);
    EXPECT_EQ(c.l.path.offset, c.path);
    EXPECT_EQ(c.l.path.size, c.pathSize);
    EXPECT_EQ(c.l.readLevel.offset, c.readLevel);
    EXPECT_EQ(c.l.sysopName.offset, c.sysopName);
    EXPECT_EQ(c.l.sysopName.size, c.sysopNameSize);
    EXPECT_EQ(c.l.groups.offset, c.groups);
    EXPECT_EQ(c.l.allGroups.offset, c.allGroups);
  }
  EXPECT_EQ(file::allGroups.offset, 257);
}

TEST(Layouts, AkaAddressesInPlainDecimal) {
  std::array<uint8_t, AkaRecordSize> rec{};
  EXPECT_EQ(FormatAka(rec.data()), "0:0/0.0");
  SetI16(rec.data(), aka::zone, 2);
  SetI16(rec.data(), aka::net, 250);
  SetI16(rec.data(), aka::node, -1);
  SetI16(rec.data(), aka::point, 12);
  EXPECT_EQ(FormatAka(rec.data()), "2:250/-1.12");
}

}  // namespace
}  // namespace zantor::records
