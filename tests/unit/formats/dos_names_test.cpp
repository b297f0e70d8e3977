#include "formats/dos_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zantor::formats {
namespace {

TEST(DosNames, MadeFromTagsUniqueAmongPaths) {
  DosNames names;
  for (const char* path : {"D:\\MSG\\GENERAL\\", "D:\\MSG\\fsxgen", "D:\\MSG\\SQUISH\\CHAT.SQD", "D:\\MSG\\AREA",
                           "D:\\MSG\\ABCDEFGH\\", "D:\\MSG\\ABCDEFG1", "D:\\"})
    names.AddPath(path);
  struct Case {
    const char* tag;
    const char* name;
  };
  // In order: each name made is in use for the tags after it.
  for (const Case& c : {
           Case{"FSX_BBS", "FSXBBS"},
           Case{"GENERAL", "GENERAL1"},      // in use as a directory
           Case{"general", "GENERAL2"},      // letter case ignored
           Case{"FSX_GEN", "FSXGEN1"},       // in use as a Squish base, in lower case
           Case{"CHAT", "CHAT1"},            // the base of CHAT.SQD
           Case{"FSX_GENERAL", "FSXGENER"},  // 9+ characters: cut to 8
           Case{"FSX.GENERAL.2", "FSXGENE1"},
           Case{"ABCDEFGHIJ", "ABCDEFG2"},   // cut, then numbered in place of the last letter
           Case{"C++", "C"},
           Case{"___", "AREA1"},             // no letters or digits at all
           Case{"-!-", "AREA2"},
           Case{"CON", "CON1"},              // a DOS device
           Case{"NUL", "NUL1"},
           Case{"COM1", "COM11"},
           Case{"LPT9", "LPT91"},
           Case{"COMMON", "COMMON"},
           Case{"FSX_BBS", "FSXBBS1"},
       }) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(names.Make(c.tag), c.name);
    EXPECT_TRUE(names.InUse(c.name));
  }
}

TEST(DosNames, NumbersGrowIntoTheName) {
  DosNames names;
  std::vector<std::string> made;
  for (int i = 0; i < 12; ++i) made.push_back(names.Make("GENERAL"));
  EXPECT_EQ(made[0], "GENERAL");
  EXPECT_EQ(made[1], "GENERAL1");
  EXPECT_EQ(made[9], "GENERAL9");
  EXPECT_EQ(made[10], "GENERA10");
  EXPECT_EQ(made[11], "GENERA11");
}

// The names of new areas made apart from the paths they must not take:
// the paths' names count, and stay as they were for the next list.
TEST(DosNames, MadeOverTheNamesOfAFile) {
  DosNames file;
  file.AddPath("D:\\MSG\\FSXGEN\\");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    DosNames list(&file);
    EXPECT_EQ(list.Make("FSX_GEN"), "FSXGEN1");
    EXPECT_EQ(list.Make("FSX_GEN"), "FSXGEN2");
    EXPECT_TRUE(list.InUse("fsxgen"));
    EXPECT_FALSE(file.InUse("FSXGEN1"));
  }
  EXPECT_EQ(DosNameOf("fsx_general.2"), "FSXGENER");
  EXPECT_EQ(DosNameOf("--"), "AREA");
}

TEST(DosPaths, LastPartAndDirectory) {
  struct Case {
    const char* path;
    const char* last;
    const char* directory;
  };
  for (const Case& c : {
           Case{"D:\\MSG\\GENERAL\\", "GENERAL", "D:\\MSG\\GENERAL\\"},
           Case{"D:\\FILES\\OLD\\FILES.BBS", "FILES.BBS", "D:\\FILES\\OLD\\"},
           Case{"D:/MSG/GENERAL", "GENERAL", "D:/MSG/"},
           Case{"D:FILES.BBS", "FILES.BBS", "D:"},
           Case{"FILES.BBS", "FILES.BBS", ""},
           Case{"D:\\", "", "D:\\"},
           Case{"", "", ""},
       }) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(LastPartOf(c.path), c.last);
    EXPECT_EQ(DirectoryOf(c.path), c.directory);
  }
}

TEST(DosPaths, LastPartReplaced) {
  struct Case {
    const char* path;
    const char* replaced;
  };
  for (const Case& c : {
           Case{"D:\\MSG\\OLDAREA\\", "D:\\MSG\\FSXGEN\\"},
           Case{"D:\\MSG\\OLDAREA", "D:\\MSG\\FSXGEN"},
           Case{"D:/MSG/OLDAREA/", "D:/MSG/FSXGEN/"},
           Case{"OLDAREA", "FSXGEN"},
           Case{"D:OLDAREA", "D:FSXGEN"},
           Case{"D:\\", "D:\\FSXGEN\\"},
           Case{"D:", "D:\\FSXGEN"},
           Case{"\\", "\\FSXGEN\\"},
           Case{"", "FSXGEN"},
       }) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ReplaceLastPart(c.path, "FSXGEN"), c.replaced);
  }
  for (const Case& c : {
           Case{"D:\\FILES\\OLD\\FILES.BBS", "D:\\FILES\\NEW\\FILES.BBS"},
           Case{"D:\\FILES.BBS", "D:\\NEW\\FILES.BBS"},
           Case{"FILES.BBS", "NEW\\FILES.BBS"},
           Case{"D:\\FILES\\OLD\\", "D:\\FILES\\NEW\\"},
       }) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ReplaceDirectoryOfFile(c.path, "NEW"), c.replaced);
  }
}

}  // namespace
}  // namespace zantor::formats
