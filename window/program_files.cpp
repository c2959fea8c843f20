/*
 * Asks the card, record and settings code about the name in turn, lower-casing it here only for
 * the lock file's comparison.
 */
#include "window/program_files.h"

#include "card/answer_record.h"
#include "card/card_names.h"
#include "runtime/codes.h"
#include "runtime/folder_lock.h"
#include "settings/settings_file.h"

namespace tq {

bool IsProgramFileName(std::string_view name) {
  return MayPassForACard(name) || MayPassForARecord(name) || IsSettingsFileName(name) ||
         LatinLower(name) == kFolderLockFileName;
}

}  // namespace tq
