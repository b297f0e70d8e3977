/*
 * Checks how DOS paths are tied to directories on the Linux host. A DriveMap is read from a drive
 * list or from the mount lines of a DOSBox configuration; MapDosPath and MapAreaPath then look
 * paths up through it, and MakeDirectories creates what is missing without leaving the drive's
 * directory. The DriveTree tests run against real directories and links in a temporary directory,
 * so a wrong step shows on disk. The last test covers FindDriveMap, which picks the source that
 * supplies the map.
 */
#include "formats/drive_map.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zantor::formats {
namespace {

namespace fs = std::filesystem;

// The drives mapped, as "C=/srv/bbs D=/srv/files".
std::string Drives(const DriveMap& map) {
  std::string out;
  for (char d = 'A'; d <= 'Z'; ++d)
    if (!map.Root(d).empty()) out += (out.empty() ? "" : " ") + std::string(1, d) + "=" + map.Root(d);
  return out;
}

// The number after @ is the entry's place in a drive list or the line's place in a configuration,
// both counted from 1. Kinds other than DriveTwice are shown as Bad.
std::string Findings(const std::vector<Finding>& findings) {
  std::string out;
  for (const Finding& f : findings)
    out += (out.empty() ? "" : " ") + std::string(f.kind == FindingKind::DriveTwice ? "Twice" : "Bad") + "@" +
           std::to_string(f.line);
  return out;
}

TEST(DriveList, EntriesAndQuoting) {
  struct Case {
    const char* text;
    const char* drives;
    const char* findings;
  };
  for (const Case& c : {
           Case{"C=/srv/bbs:D=/srv/files", "C=/srv/bbs D=/srv/files", ""},
           Case{"c=/srv/bbs;d=/srv/files//", "C=/srv/bbs D=/srv/files", ""},
           Case{"C=/srv/a::b:D=/d", "C=/srv/a:b D=/d", ""},
           Case{"C=/srv/a;;b;D=/d", "C=/srv/a;b D=/d", ""},
           Case{"C=/srv/a:::D=/d", "C=/srv/a: D=/d", ""},
           Case{" C = /srv/my bbs : ::", "C=/srv/my bbs", "Bad@2"},
           Case{"C=/", "C=/", ""},
           Case{"", "", ""},
           Case{"C/srv:CD=/x:1=/x:C=relative:E=", "", "Bad@1 Bad@2 Bad@3 Bad@4 Bad@5"},
           Case{"C=/a:D=/d:c=/b", "C=/a D=/d", "Twice@3"},
       }) {
    SCOPED_TRACE(c.text);
    // Either : or ; parts the entries, and a doubled one stands for itself: in "C=/srv/a:::D=/d"
    // the first two give the colon that ends C's root, and the third starts the entry for D.
    // Slashes at the end are cut, except that "/" stays. A bad entry does not undo the good ones,
    // and the first of two entries for a drive wins.
    const DriveMapRead r = ParseDriveList(c.text);
    EXPECT_EQ(Drives(r.map), c.drives);
    EXPECT_EQ(Findings(r.findings), c.findings);
  }
  const DriveMapRead twice = ParseDriveList("C=/a:c=/b");
  ASSERT_EQ(twice.findings.size(), 1u);
  EXPECT_EQ(twice.findings[0].message, "entry 2: drive C is named again; it stays /a");
  EXPECT_TRUE(ParseDriveList("").map.Empty());
}

TEST(DosboxMounts, AutoexecMountLines) {
  // Mount commands count inside [autoexec] and stop counting at the next section. The floppy on F
  // is taken away again by -u, so F is missing from the drives without a finding. Other commands,
  // imgmount among them, are passed over silently. The last argument is the home directory that
  // replaces ~ for G.
  const DriveMapRead r = ReadDosboxMounts(
      "[sdl]\n"                                      // 1
      "fullscreen=false\n"                           // 2
      "mount c /wrong\n"                             // 3: not in [autoexec]
      "[autoexec]\r\n"                               // 4
      "# mount the host's drives\r\n"                // 5
      "@echo off\r\n"                                // 6
      "mount c /srv/bbs/\r\n"                        // 7
      "MOUNT D \"/srv/my files\"\r\n"                // 8
      "mount e /media/cdrom -t cdrom -label BBSCD\r\n"  // 9
      "@mount f: /srv/floppy -t floppy -ro\r\n"     // 10
      "mount g ~/dos\r\n"                            // 11
      "mount h relative/dir\r\n"                     // 12
      "mount i\r\n"                                  // 13
      "mount c /srv/again\r\n"                       // 14
      "mount -u f\r\n"                               // 15
      "mount j /srv/j -t overlay\r\n"                // 16
      "mount k \"/srv/open\r\n"                      // 17
      "mount l /srv/l extra\r\n"                     // 18
      "imgmount x /srv/x.img -t iso\r\n"             // 19
      "c:\r\nbbs.bat\r\n"
      "[serial]\nmount m /srv/m\n",
      "/home/sysop");
  EXPECT_EQ(Drives(r.map), "C=/srv/bbs D=/srv/my files E=/media/cdrom G=/home/sysop/dos");
  EXPECT_EQ(Findings(r.findings), "Bad@12 Bad@13 Twice@14 Bad@16 Bad@17 Bad@18");
  EXPECT_EQ(r.findings[0].message, "line 12 (mount h relative/dir): the directory is not an absolute path");

  // Without a home directory "~" cannot be told.
  EXPECT_EQ(Findings(ReadDosboxMounts("[AutoExec]\nmount g ~/dos\n").findings), "Bad@2");
}

// A drive's directory with files/Uploads, MSG/general, readme.txt, BOTH
// and Both (a file system that tells case apart), a link to files inside
// it, and a link leading out of it.
class DriveTree : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = (dir_.path() / "bbs").string();
    for (const char* d : {"bbs/files/Uploads", "bbs/MSG/general", "bbs/BOTH", "bbs/Both", "outside"})
      fs::create_directories(dir_.path() / d);
    testing::TempDir::Write("bbs/readme.txt", "x");
    // A relative target is resolved from the directory that holds the link, so "files" means
    // bbs/files and "../outside" leaves bbs. Leading inside and leading out are both set up with a
    // relative and an absolute target.
    fs::create_directory_symlink("files", dir_.path() / "bbs/linked");
    fs::create_directory_symlink(dir_.path() / "bbs/MSG", dir_.path() / "bbs/absolute");
    fs::create_directory_symlink("../outside", dir_.path() / "bbs/out");
    fs::create_directory_symlink(dir_.path() / "outside", dir_.path() / "bbs/far");
    fs::create_directory_symlink("bbs", dir_.path() / "rootlink");
    // E is mapped to a directory that is not created, which tells a mapped drive with nothing
    // behind it from one that is not mapped, such as D.
    map_ = ParseDriveList("C=" + root_ + ":E=" + (dir_.path() / "nothere").string()).map;
  }

  testing::TempDir dir_;
  std::string root_;
  DriveMap map_;
};

TEST_F(DriveTree, PathsFoundWithoutRegardToCase) {
  DirectoryListings listings;
  struct Case {
    const char* dos;
    PathState state;
    std::string linux;
    bool isDirectory;
  };
  // Parts found on disk take the spelling they have there; from the first one not found, the rest
  // is put in capitals: C:\FILES\New\sub gives files/NEW/SUB. Between BOTH and Both an exact
  // spelling wins, and "both", which fits neither, gets BOTH. A ".." may go back up inside the
  // drive but not above its root.
  for (const Case& c : {
           Case{"C:\\FILES\\UPLOADS", PathState::Exists, root_ + "/files/Uploads", true},
           Case{"c:/files/uploads/", PathState::Exists, root_ + "/files/Uploads", true},
           Case{"C:\\\\FILES\\.\\UPLOADS", PathState::Exists, root_ + "/files/Uploads", true},
           Case{"C:\\FILES\\..\\msg\\General", PathState::Exists, root_ + "/MSG/general", true},
           Case{"C:\\", PathState::Exists, root_, true},
           Case{"C:\\README.TXT", PathState::Exists, root_ + "/readme.txt", false},
           Case{"C:\\both", PathState::Exists, root_ + "/BOTH", true},
           Case{"C:\\Both", PathState::Exists, root_ + "/Both", true},
           Case{"C:\\LINKED\\UPLOADS", PathState::Exists, root_ + "/linked/Uploads", true},
           Case{"C:\\FILES\\New\\sub", PathState::Missing, root_ + "/files/NEW/SUB", false},
           Case{"C:\\README.TXT\\X", PathState::Missing, root_ + "/readme.txt/X", false},
           Case{"E:\\FILES", PathState::Missing, (dir_.path() / "nothere/FILES").string(), false},
           Case{"D:\\FILES", PathState::NotMapped, "", false},
           Case{"C:\\..", PathState::NotDosPath, "", false},
           Case{"C:FILES", PathState::NotDosPath, "", false},
           Case{"\\FILES", PathState::NotDosPath, "", false},
           Case{"C:\\A*B", PathState::NotDosPath, "", false},
           Case{"", PathState::NotDosPath, "", false},
       }) {
    SCOPED_TRACE(c.dos);
    // Each directory listed afresh, and through the listings kept from
    // the cases before.
    for (DirectoryListings* l : {static_cast<DirectoryListings*>(nullptr), &listings}) {
      const MappedPath m = MapDosPath(map_, c.dos, l);
      EXPECT_EQ(m.state, c.state);
      EXPECT_EQ(m.linuxPath, c.linux);
      EXPECT_EQ(m.isDirectory, c.isDirectory);
      EXPECT_EQ(m.why.empty(), c.state != PathState::NotDosPath);
    }
  }
  // A directory made after its parent was listed is found once it is told.
  fs::create_directory(root_ + "/files/later");
  listings.Made(root_ + "/files/later");
  // The spelling shows whether the new directory was seen: found on disk it is "later", taken for
  // missing it would be "LATER".
  EXPECT_EQ(MapDosPath(map_, "C:\\FILES\\LATER", &listings).linuxPath, root_ + "/files/later");
  // More directories than are kept: each lookup is still right.
  for (int i = 0; i < 40; ++i) fs::create_directory(root_ + "/d" + std::to_string(i));
  // These directories were made without a call to Made, so the old listing of the root has to be
  // dropped first. The second round asks again for directories whose listings may have given way
  // to later ones.
  listings.Forget();
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 40; ++i)
      EXPECT_EQ(MapDosPath(map_, "C:\\D" + std::to_string(i) + "\\X", &listings).linuxPath,
                root_ + "/d" + std::to_string(i) + "/X");
}

TEST_F(DriveTree, MissingDirectoriesMadeInsideTheDrive) {
  // The umask belongs to the whole process, so it is put back right after the call, before a
  // failed check can end the test early. With 027 in force the new directory is expected at 0750.
  const mode_t old = umask(027);
  const DirectoriesMade made = MakeDirectories(map_, "C:\\files\\New\\Sub");
  umask(old);
  EXPECT_EQ(made.outcome, MakeOutcome::Done) << made.problem;
  // The list holds what was created, parent before child: files was there already and is left out,
  // and New and Sub are made in capitals.
  EXPECT_EQ(made.made, (std::vector<std::string>{root_ + "/files/NEW", root_ + "/files/NEW/SUB"}));
  struct stat st;
  ASSERT_EQ(stat((root_ + "/files/NEW/SUB").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0750u);
  EXPECT_EQ(MapDosPath(map_, "C:\\FILES\\NEW\\SUB").state, PathState::Exists);

  // Made once: the second time there is nothing to make.
  const DirectoriesMade again = MakeDirectories(map_, "C:\\FILES\\NEW\\SUB");
  EXPECT_EQ(again.outcome, MakeOutcome::Done);
  EXPECT_TRUE(again.made.empty());

  // Links that stay inside the drive's directory are followed, also where
  // the drive's directory is itself named through a link.
  EXPECT_EQ(MakeDirectories(map_, "C:\\LINKED\\VIA").made, std::vector<std::string>{root_ + "/linked/VIA"});
  // The report names the path through the link, yet the directory itself lands in files, where the
  // link points.
  EXPECT_TRUE(fs::is_directory(root_ + "/files/VIA"));
  EXPECT_EQ(MakeDirectories(map_, "C:\\ABSOLUTE\\ABS").outcome, MakeOutcome::Done);
  EXPECT_TRUE(fs::is_directory(root_ + "/MSG/ABS"));
  const DriveMap throughLink = ParseDriveList("C=" + (dir_.path() / "rootlink").string()).map;
  EXPECT_EQ(MakeDirectories(throughLink, "C:\\LINKED\\ROOTLINK").outcome, MakeOutcome::Done);
  EXPECT_TRUE(fs::is_directory(root_ + "/files/ROOTLINK"));
}

TEST_F(DriveTree, NothingMadeOutsideTheDrive) {
  struct Case {
    const char* dos;
    MakeOutcome outcome;
    const char* problem;  // a part of the text naming what was refused
  };
  // A ".." is refused here even if the path stays inside the drive, though MapDosPath accepts
  // C:\FILES\..\msg\General. C:\..\X counts as no DOS path at all. The drive's own directory must
  // exist already: for E it is not created.
  for (const Case& c : {
           Case{"C:\\OUT\\X", MakeOutcome::Refused, "/out is a link leading out of the directory of drive C:"},
           Case{"C:\\FAR\\X\\Y", MakeOutcome::Refused, "/far is a link leading out"},
           Case{"C:\\FILES\\..\\X", MakeOutcome::Refused, "\"..\""},
           Case{"C:\\..\\X", MakeOutcome::NotDosPath, "above the drive's root"},
           Case{"C:FILES", MakeOutcome::NotDosPath, "root"},
           Case{"D:\\X", MakeOutcome::NotMapped, ""},
           Case{"C:\\README.TXT\\X", MakeOutcome::Failed, "readme.txt cannot be opened as a directory"},
           Case{"E:\\X", MakeOutcome::Failed, "cannot be opened"},
       }) {
    SCOPED_TRACE(c.dos);
    const DirectoriesMade made = MakeDirectories(map_, c.dos);
    EXPECT_EQ(made.outcome, c.outcome);
    EXPECT_NE(made.problem.find(c.problem), std::string::npos) << made.problem;
    EXPECT_TRUE(made.made.empty());
  }
  // The disk is looked at as well, since the report alone would not show a directory made but left
  // out of it. X beside bbs is where C:\..\X would land, and nothere is the root of E.
  EXPECT_TRUE(fs::is_empty(dir_.path() / "outside"));
  EXPECT_FALSE(fs::exists(dir_.path() / "X"));
  EXPECT_FALSE(fs::exists(dir_.path() / "nothere"));
}

// What an area's path names decides the directory that must be there: a
// directory itself, a file's directory, a message base's directory; a
// base is then found by its header file's name there.
TEST_F(DriveTree, AnAreaPathNeedsItsDirectory) {
  // An empty file will do, because the base is found by the name of its header. The Squish lookup
  // finds gen.sqd and returns the path without the extension, as gen; the JAM lookup finds no
  // header of its own and returns GEN as missing.
  testing::TempDir::Write("bbs/MSG/general/gen.sqd", "");
  struct Case {
    const char* dos;
    PathUse use;
    const char* directoryDos;
    PathState directory;
    std::string linux;  // the path itself on Linux
    PathState state;    // of the path itself
  };
  const std::string general = root_ + "/MSG/general";
  for (const Case& c : {
           Case{"C:\\FILES\\UPLOADS", PathUse::Directory, "C:\\FILES\\UPLOADS", PathState::Exists,
                root_ + "/files/Uploads", PathState::Exists},
           Case{"C:\\FILES\\UPLOADS\\FILES.BBS", PathUse::File, "C:\\FILES\\UPLOADS", PathState::Exists,
                root_ + "/files/Uploads/FILES.BBS", PathState::Missing},
           Case{"C:\\README.TXT", PathUse::File, "C:\\", PathState::Exists, root_ + "/readme.txt", PathState::Exists},
           Case{"C:\\FILES\\..", PathUse::File, "C:\\FILES\\..", PathState::Exists, root_, PathState::Exists},
           Case{"C:\\MSG\\GENERAL\\GEN", PathUse::SquishBase, "C:\\MSG\\GENERAL", PathState::Exists,
                general + "/gen", PathState::Exists},
           Case{"C:\\MSG\\GENERAL\\GEN", PathUse::JamBase, "C:\\MSG\\GENERAL", PathState::Exists,
                general + "/GEN", PathState::Missing},
           Case{"c:/msg/new/base", PathUse::SquishBase, "c:/msg/new", PathState::Missing, root_ + "/MSG/NEW/BASE",
                PathState::Missing},
           Case{"C:\\MSG\\GENERAL\\", PathUse::JamBase, "C:\\MSG\\GENERAL\\", PathState::Exists, general,
                PathState::Exists},
           Case{"C:\\README.TXT\\", PathUse::Directory, "C:\\README.TXT\\", PathState::Exists, root_ + "/readme.txt",
                PathState::Exists},
           Case{"D:\\MSG\\GEN", PathUse::SquishBase, "D:\\MSG", PathState::NotMapped, "", PathState::NotMapped},
           Case{"MSG\\GEN", PathUse::SquishBase, "MSG", PathState::NotDosPath, "", PathState::NotDosPath},
       }) {
    SCOPED_TRACE(c.dos);
    const AreaPath a = MapAreaPath(map_, c.dos, c.use);
    EXPECT_EQ(a.directoryDos, c.directoryDos);
    EXPECT_EQ(a.directory.state, c.directory);
    EXPECT_EQ(a.path.linuxPath, c.linux);
    EXPECT_EQ(a.path.state, c.state);
  }
  // A file where the directory should be is not the directory.
  EXPECT_FALSE(MapAreaPath(map_, "C:\\README.TXT\\", PathUse::Directory).DirectoryThere());
  // For a file it is the parent that counts, so X.BBS itself need not exist. The state alone does
  // not settle it: readme.txt above has the state Exists and still is no directory.
  EXPECT_TRUE(MapAreaPath(map_, "C:\\FILES\\UPLOADS\\X.BBS", PathUse::File).DirectoryThere());
}

// The option, then ZANTOR_DRIVES, then the emulator's configuration; what
// none of them could take is named with where it came from.
TEST(DriveSources, TheFirstThatNamesAMapIsTaken) {
  testing::TempDir dir;
  testing::TempDir::Write("dosbox.conf", "[autoexec]\nmount c /srv/conf\nmount d relative\nmount e ~/e\n");
  // Opening a FIFO for reading normally waits until something opens it for writing, and nothing
  // here does, so FindDriveMap has to find out what the file is without waiting on it.
  ASSERT_EQ(mkfifo("fifo.conf", 0644), 0);  // must not hold the program
  struct Case {
    const char* what;
    DriveSources sources;
    std::string_view source;
    const char* drives;
    std::vector<std::string> problems;
  };
  const std::string bad = "the directory is not an absolute path";
  for (const Case& c : {
           Case{"the option first", {"C=/srv/option", "C=/srv/variable", "dosbox.conf", ""}, DrivesOption,
                "C=/srv/option", {}},
           Case{"an empty option is no map", {"", "C=/srv/variable", "dosbox.conf", ""}, "", "", {}},
           Case{"then the variable", {std::nullopt, "C=/srv/variable", "dosbox.conf", ""}, DrivesVariable,
                "C=/srv/variable", {}},
           Case{"its entries that cannot be read",
                {std::nullopt, "C/srv:D=/srv/d", "", ""},
                DrivesVariable,
                "D=/srv/d",
                {"ZANTOR_DRIVES: entry 1 (C/srv): not a drive letter, '=' and a directory"}},
           Case{"then the configuration",
                {std::nullopt, "", "dosbox.conf", "/home/sysop"},
                DosboxVariable,
                "C=/srv/conf E=/home/sysop/e",
                {"ZANTOR_DOSBOX_CONF dosbox.conf: line 3 (mount d relative): " + bad}},
           Case{"a configuration that is not there",
                {std::nullopt, "", "nothere.conf", ""},
                DosboxVariable,
                "",
                {"ZANTOR_DOSBOX_CONF nothere.conf: No such file or directory; no drive is mapped"}},
           Case{"a configuration that is no regular file",
                {std::nullopt, "", "fifo.conf", ""},
                DosboxVariable,
                "",
                {"ZANTOR_DOSBOX_CONF fifo.conf: a FIFO, not a regular file; no drive is mapped"}},
           Case{"nothing names a map", {std::nullopt, "", "", "/home/sysop"}, "", "", {}},
       }) {
    SCOPED_TRACE(c.what);
    // The sources are the option, the variable, the configuration's path and the home directory,
    // in that order. An option given as empty still ends the search, while an empty variable
    // passes it on. Faulty entries do not cost a source its place: "C/srv:D=/srv/d" maps D and is
    // still named as the source.
    const HostDrives h = FindDriveMap(c.sources);
    EXPECT_EQ(h.source, c.source);
    // A source can be known and still map nothing: a configuration that cannot be read is named as
    // the source, with an empty map and the reason in problems.
    EXPECT_EQ(h.known(), !c.source.empty());
    EXPECT_EQ(Drives(h.map), c.drives);
    EXPECT_EQ(h.problems, c.problems);
  }
}

}  // namespace
}  // namespace zantor::formats
