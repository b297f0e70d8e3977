// Small lists of a real network (its published echo and file echo lists,
// with comments around them) and the AREAS.BBS and tosser configuration a
// system carrying some of its areas would have.
#pragma once

namespace zantor::formats::fixtures {

// Twenty lines: comments of each kind, a blank line, a tab, trailing
// blanks, and descriptions that look like addresses ("1/2").
inline constexpr const char* EchoList =
    "; fsxNet echo list\r\n"
    "% the echo areas of zone 21\r\n"
    "# tag                description\r\n"
    "\r\n"
    "FSX_TST              fsxNet Test Arena\r\n"
    "FSX_GEN              General Chat + More..\r\n"
    "FSX_MYS              Mystic BBS Support/Dev\r\n"
    "FSX_MAG              Talisman BBS Support/Dev\r\n"
    "FSX_BBS              BBS Support/Dev\r\n"
    "FSX_ENG\tENiGMA 1/2 BBS Support/Dev\r\n"
    "FSX_HAM              Amateur Radio\r\n"
    "FSX_CRY              Cryptographics\r\n"
    "FSX_NET              fsxNet Network Ops/Planning\r\n"
    "FSX_ADS              BBS and NETwork Ads\r\n"
    "FSX_STA              Echomail + Network Stats\r\n"
    "FSX_FIL              File Announcements   \r\n"
    "FSX_BOT              Automated roBOT Posts\r\n"
    "FSX_DAT              InterBBS Data\r\n"
    "FSX_RETRO            Retro Computing/Tech Chat\r\n"
    "FSX_MUSIC            Music Chat (Artists,Songs Etc)\r\n";

// Unlike EchoList, each line ends in a bare line feed, and comments both open and close the list.
// The five areas start with the word Area and put two more columns, 0 and !, between tag and
// description. Commas, brackets and a lone hyphen inside descriptions belong to the text.
inline constexpr const char* FileEchoList =
    "; ========================================================================\n"
    ";  FSXNet Fileecho List\n"
    "; ========================================================================\n"
    "; File Echo                   Description\n"
    ";\n"
    "Area FSX_NODE  0     !      Weekly Nodelists (fsxNet, etc.)\n"
    "Area FSX_INFO  0     !      Weekly Infopacks (fsxNet, etc.)\n"
    "Area FSX_MYST  0     !      Mystic BBS Software\n"
    "Area FSX_DOOR  0     !      BBS Doors, Games etc.\n"
    "Area FSX_ARTS  0     !      ANSI Art - Groups, Individuals etc.\n"
    ";\n"
    "; End of FSXNet Fileecho List\n";

// The first line is neither comment nor area: it holds the system's name and, in brackets, its
// address. The five areas after the comment differ in their first column: a path behind $ or !, a
// plain path with a closing backslash, a bare number, and the letter P. FSX_NET has no links, and
// the last line gives its second link as 101 alone, after the full 21:1/100.
inline constexpr const char* AreasBbs =
    "Rainy Day BBS * Wellington (21:1/999)\r\n"
    "; path                tag        links\r\n"
    "$D:\\MSG\\FSXGEN       FSX_GEN    21:1/100 21:1/101\r\n"
    "!D:\\JAM\\FSXBBS       FSX_BBS    21:1/100\r\n"
    "D:\\MSG\\FSXNET\\       FSX_NET\r\n"
    "12                   FSX_HAM    21:1/100\r\n"
    "P                    FSX_DAT    21:1/100 101\r\n";

// The area lines vary what may be present and in which order: -b with either base or left out,
// -def after the link instead of before it, passthrough in place of a path, and no link at all for
// FSX_NET. Quoted descriptions hold blanks, so splitting on blanks alone would break them.
inline constexpr const char* TosserConfig =
    "# the tosser's areas\n"
    "Address 21:1/999\n"
    "Sysop Rainy Day\n"
    "Inbound /var/spool/ftn/in\n"
    "EchoArea FSX_GEN /srv/msg/fsx_gen -b Squish -d \"General Chat + More..\" -a 21:1/999 21:1/100\n"
    "EchoArea FSX_BBS /srv/msg/fsx_bbs -b Jam -d \"BBS Support/Dev\" -g A 21:1/100 -def\n"
    "EchoArea FSX_NET /srv/msg/fsx_net -d \"fsxNet Network Ops/Planning\"\n"
    "EchoArea FSX_DAT passthrough -d \"InterBBS Data\" 21:1/100\n"
    "FileArea FSX_NODE /srv/files/fsx_node -d \"Weekly Nodelists\" 21:1/100\n";

}  // namespace zantor::formats::fixtures
