// Areas changed and added from the command line (--apply): a JSON array of
// objects in the shape --list --format=json prints, checked whole against
// the files' settings before the area file is written once, through the
// same Replace as a save.
#pragma once
#include <ostream>
#include <string>

#include "app/area_report.h"

namespace zantor::app {

struct ApplyRequest {
  AreaKind kind = AreaKind::Files;
  int input = -1;         // the JSON, open for reading; read to its end, not closed
  std::string inputName;  // as the findings name it ("areas.json", "standard input")
  bool dryRun = false;    // print the changes, write nothing
  // Whether the file is written while other programs hold it (after a
  // warning line); false: not written, exit code 2 (--no-write-when-open).
  bool writeWhenOpen = true;
};

// Applies the JSON to FILECFG.PRO (Files) or to the one message list of
// the current directory (Messages: MESSAGES.PB or MSGAREAS.PB; refused, as
// Msg Areas refuses, when both are present). An object with "record": n changes the fields it names
// in record n (from 1); an object without one is a new area appended at
// the end, a copy of the record "like" names (of the file, or an area the
// array added before it) or zero bytes, then given its fields. No list
// grows past the areas the host can number (MaxMessageAreas) or the desktop
// can show (MaxRecordNumber): the object that would is a finding, and the
// input after it is not read. Every object is checked before anything is
// written; each finding is one line on err naming the object and the
// field.
//
// Standard output ends with one line: how many records changed and how many
// were added. With dryRun each change comes first as
// "record<TAB>field<TAB>old<TAB>new", and nothing is written.
//
// Another program that holds the area file open or locked is named in a
// warning line on err before it is written (WarnOfHolders).
//
// Exit code: 0 when applied, or when nothing was to change (nothing is
// written); 1 for findings (nothing written); 2 when a file cannot be read
// or written, is present in two spellings, another program changed the area
// file meanwhile, another holds it and writeWhenOpen is false, or the
// directory cannot be listed (the reason on err).
int ApplyAreas(const ApplyRequest& request, std::ostream& out, std::ostream& err);

}  // namespace zantor::app
