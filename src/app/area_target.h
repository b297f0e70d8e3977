// The area file an option that writes works on (--apply, --import): found
// as the desktop finds it, read whole under its lock with AKA.PRO beside a
// message list, and put back once through the same Replace as a save.
#pragma once
#include <functional>
#include <optional>
#include <span>
#include <ostream>
#include <string>
#include <vector>

#include "app/area_report.h"
#include "areas/area_types.h"
#include "records/aka.h"
#include "storage/area_file.h"
#include "storage/replace.h"

namespace zantor::app {

struct AreaTarget {
  const areas::AreaFileType* type = nullptr;
  storage::AreaFile file;  // its stamp the one read
  // The whole records of the file, and the bytes after the last whole one
  // (left out of the records).
  std::vector<uint8_t> records;
  size_t leftOver = 0;
  // AKA.PRO beside a message list, where there is one.
  std::vector<uint8_t> akaBytes;
  std::optional<records::AkaAddresses> akas;
  // The wait for another program's lock, told once for the read and the
  // write together.
  std::function<bool(int)> waiting;

  size_t count() const { return records.size() / type->recordSize; }
  const records::AkaAddresses* aka() const { return akas ? &*akas : nullptr; }
};

// Finds the area file of Kind (FILECFG.PRO, or the one message list there
// is) and reads it and AKA.PRO; false, with the reason on err, where it
// cannot (the exit code is then 2). Refuses a directory it cannot list,
// an area file missing, present in two spellings, not a regular file or
// reached through a link not followed, and both message lists present.
bool OpenAreaTarget(AreaKind kind, AreaTarget& target, std::ostream& err);

// Replaces the file with Contents as F2 saves it (lock, changed-file
// check, backup, rename): Written, or Same where the file already holds
// them, for the caller to tell; a failure is said on err (nothing, exit
// code 2). Current, where given, is what the file held when it was read
// (the backup is made of it once the file is found unchanged).
std::optional<storage::ReplaceOutcome> WriteAreaTarget(AreaTarget& target, std::span<const uint8_t> contents,
                                                        std::ostream& err,
                                                        std::optional<std::span<const uint8_t>> current = {});

}  // namespace zantor::app
