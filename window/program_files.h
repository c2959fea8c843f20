#pragma once
// The names of the files the program itself keeps in a pupil's folder: the cards and their
// temporary copies, the record of answers, the settings file and its new file, the folder's
// lock file. The teacher's tools (the class report and the worksheets) never write a file of
// theirs under one of them.

#include <string_view>

namespace tq {

// Whether `name` (no folder) is, or may be taken for, a file the program writes in a pupil's
// folder: a card NAME.xls, its copy NAME_.xls and its new card NAME.xls.new (any name ending
// in .xls or .xls.new), the record of answers beside a card, the settings file zolv.cfg and
// its new file zolv_.cfg, the lock file .zolv.lock. Letter case is not counted, so that no
// spelling of them is taken.
bool IsProgramFileName(std::string_view name);

}  // namespace tq
