// The names the teacher's tools never write under: the program's own files in any spelling.

#include "window/program_files.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

TEST(ProgramFiles, TheProgramsOwnNamesInAnyLetterCaseAndNothingElse) {
  for (const char* name :
       {"Owl.xls", "Owl_.xls", "Owl.xls.new", "OWL.XLS", "a b.Xls", "zolv.cfg", "Zolv.CFG",
        "zolv_.cfg", ".zolv.lock", ".ZOLV.LOCK", "Owl.answers.csv", "Owl.ANSWERS.csv.new"})
    EXPECT_TRUE(IsProgramFileName(name)) << name;
  for (const char* name :
       {"sheets.pdf", "Owl.xlsx", "zolv.cfg.pdf", "xls", "Листы заданий.pdf", "zolv.lock",
        ".zolv.lock.csv", ".zolv.lock.new", "Итоги.html", "answers.pdf", "Итоги-ошибки.csv"})
    EXPECT_FALSE(IsProgramFileName(name)) << name;
}

}  // namespace
}  // namespace tq
