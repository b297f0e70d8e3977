#include "app/area_target.h"

#include <cstring>

#include "msgareas/pick_lists.h"
#include "storage/directory.h"
#include "storage/lock.h"
#include "storage/read.h"

namespace zantor::app {

bool OpenAreaTarget(AreaKind kind, AreaTarget& target, std::ostream& err) {
  // Which spellings the directory holds must be seen.
  if (const storage::HostDirectory here({}, {}); here.error() != 0) {
    err << "zantor: cannot list this directory: " << std::strerror(here.error()) << "\n";
    return false;
  }

  // The area file: FILECFG.PRO, or the one message list there is.
  const areas::AreaFileType* msg = nullptr;
  storage::AreaFile& file = target.file;
  if (kind == AreaKind::Files) {
    file = storage::ResolveAreaFile(areas::FileAreas().fileName);
  } else {
    // The host reads only one of them: writing the other loses its changes.
    msg = ChooseMessageList(err);
    if (!msg) return false;
    file = storage::ResolveAreaFile(msg->fileName);
  }
  switch (file.state) {
    case storage::AreaFileState::Missing:
      err << "zantor: " << (msg ? "neither MESSAGES.PB nor MSGAREAS.PB" : "no FILECFG.PRO") << " in this directory\n";
      return false;
    case storage::AreaFileState::Ambiguous:
      err << "zantor: " << TwoSpellings(file.matches) << "\n";
      return false;
    case storage::AreaFileState::NotRegular:
      err << "zantor: " << file.path << ": " << file.kind << ", not a regular file\n";
      return false;
    case storage::AreaFileState::NotFollowed:
      err << "zantor: " << file.refusal << "; nothing was read or written\n";
      return false;
    case storage::AreaFileState::Found:
      break;
  }
  target.type = msg ? msg : &areas::FileAreas();
  const size_t size = target.type->recordSize;

  // AKA.PRO names the addresses of the message areas: the first 65,536 of
  // its records are all an akaIndex can name.
  if (msg) {
    if (const std::optional<std::string> name = storage::FindName(records::AkaFileName)) {
      storage::FileStamp stamp;
      if (auto e = msgareas::ReadAkaFile(*name, target.akaBytes, stamp)) {
        err << "zantor: " << e->Text() << "\n";
        return false;
      }
      target.akas = records::AkaAddresses{target.akaBytes};
    }
  }

  // The area file, read whole under its lock, so that no write of another
  // program is seen half done; the lock is let go once it is read.
  target.waiting = TellWaiting(file.path, err);
  storage::AreaFileLock lock;
  if (auto e = lock.Take(file.path, LockWaitMs, target.waiting)) {
    err << "zantor: " << e->Text() << "\n";
    return false;
  }
  storage::FileStamp stamp;
  if (auto e = storage::ReadWholeFile(lock, target.records, stamp)) {
    err << "zantor: " << e->Text() << "\n";
    return false;
  }
  file.stamp = stamp;
  target.leftOver = target.records.size() % size;
  target.records.resize(target.records.size() - target.leftOver);
  return true;
}

std::optional<storage::ReplaceOutcome> WriteAreaTarget(AreaTarget& target, std::span<const uint8_t> contents,
                                                        std::ostream& err,
                                                        std::optional<std::span<const uint8_t>> current) {
  storage::AreaFile& file = target.file;
  storage::ReplaceOptions options;
  options.backup = storage::BackupPolicy::Always;
  options.skipWhenSame = true;
  options.lockWaitMs = LockWaitMs;
  options.current = current;
  options.progress = [&](const storage::ReplaceProgress& p) {
    if (p.stage == storage::ReplaceStage::WaitingForLock) target.waiting(static_cast<int>(p.done));
  };
  const storage::ReplaceResult r = storage::Replace(file, contents, options);
  switch (r.outcome) {
    case storage::ReplaceOutcome::Written:
    case storage::ReplaceOutcome::Same:
      return r.outcome;
    case storage::ReplaceOutcome::Changed:
      err << "zantor: " << file.path << " was changed by another program while it was read; nothing was written\n";
      return std::nullopt;
    case storage::ReplaceOutcome::Stopped:  // this progress never stops the wait
    case storage::ReplaceOutcome::Failed:
      break;
  }
  err << "zantor: " << (r.error ? r.error->Text() : file.path + ": not written");
  if (r.error && r.error->fileChanged)
    err << "\nzantor: " << file.path << " may hold part of the changes"
        << (r.backupMade ? "; " + file.backupPath + " holds it as it was" : std::string()) << "\n";
  else
    err << "; " << file.path << " was not written\n";
  return std::nullopt;
}

}  // namespace zantor::app
