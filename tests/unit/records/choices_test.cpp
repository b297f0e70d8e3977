#include "records/choices.h"

#include <gtest/gtest.h>

#include "records/msg_area.h"

namespace zantor::records {
namespace {

TEST(ChoiceTexts, ListsByNumberNameTheirFields) {
  for (const ChoiceField& c : ChoiceFields) {
    SCOPED_TRACE(std::string(c.field));
    EXPECT_EQ(c.texts.size(), 4u);
    for (std::string_view t : c.texts) EXPECT_LE(t.size(), 30u);
    // Each names a one-byte field of both message layouts.
    EXPECT_EQ(MessagesLayout.table.Find(c.field).size, 1);
    EXPECT_EQ(MsgAreasLayout.table.Find(c.field).size, 1);
  }
  EXPECT_EQ(ChoiceFields[0].field, "msgKind");
  EXPECT_EQ(ChoiceFields[3].field, "msgBase");
}

TEST(ChoiceTexts, CodeIsThePosition) {
  EXPECT_EQ(ChoiceText(ChoiceFields[0], 2), "EchoMail");
  EXPECT_EQ(ChoiceText(ChoiceFields[1], 1), "Private Only");  // trailing blanks dropped
  EXPECT_EQ(ChoiceText(ChoiceFields[2], 3), "Fixed Alias (enforced)");
  EXPECT_EQ(ChoiceText(ChoiceFields[3], 2), "Fido *.MSG");
  EXPECT_EQ(ChoiceText(ChoiceFields[3], 4), std::nullopt);
  EXPECT_EQ(ChoiceText(ChoiceFields[0], 255), std::nullopt);
  EXPECT_EQ(MsgTypeTexts[1], "Private Only  ");  // the pick list's text as it stands
}

}  // namespace
}  // namespace zantor::records
