// The names the teacher's tools never write under: the program's own files in any spelling.

#include "window/program_files.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

TEST(ProgramFiles, TheProgramsOwnNamesInAnyLetterCaseAndNothingElse) {
  for (const char* name : {"Owl.xls", "Owl_.xls", "Owl.xls.new", "OWL.XLS", "a b.Xls", "zolv.cfg",
                           "Zolv.CFG", "zolv_.cfg", ".zolv.lock", ".ZOLV.LOCK"})
    EXPECT_TRUE(IsProgramFileName(name)) << name;
  for (const char* name : {"sheets.pdf", "Owl.xlsx", "zolv.cfg.pdf", "xls", "Листы заданий.pdf",
                           "zolv.lock", ".zolv.lock.csv", ".zolv.lock.new", "Итоги.html"})
    EXPECT_FALSE(IsProgramFileName(name)) << name;
}

}  // namespace
}  // namespace tq
