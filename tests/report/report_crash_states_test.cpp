// The report's page and table under a power cut at any moment of their writing. A model of the
// disk keeps what a cut would leave: a file's bytes as of its last sync, and the folder's names
// either as of its last sync or as they stand now (a rename not yet synced may or may not
// survive). At every call of a real run, both states must show under each final name the old
// file or the new one, whole: never a torn or empty file, never no file.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "report/class_report.h"
#include "report/report_output.h"
#include "tests/support/forwarding_file_system.h"
#include "tests/support/temp_folder.h"

namespace tq::report {
namespace {

class PowerCutModel final : public test::ForwardingFileSystem {
 public:
  PowerCutModel(FileSystem& real, std::function<void(const PowerCutModel&)> afterEachCall)
      : ForwardingFileSystem(real), check_(std::move(afterEachCall)) {}

  // A file the folder held before the run, whole and durable.
  void Holds(const std::string& name, const std::string& bytes) {
    const int id = next_++;
    files_[id] = {bytes, bytes};
    names_[name] = durableNames_[name] = id;
  }
  // What a cut would leave under `name`: for the folder as last synced and as it stands now.
  std::optional<std::string> AfterCut(const std::string& name, bool namesSynced) const {
    const auto& names = namesSynced ? durableNames_ : names_;
    const auto at = names.find(name);
    if (at == names.end()) return std::nullopt;
    return files_.at(at->second).synced;
  }

  Opened OpenWrite(const std::string& n) override { return Made(n, real_.OpenWrite(n)); }
  Opened CreateNew(const std::string& n) override { return Made(n, real_.CreateNew(n)); }
  Transferred Write(Handle h, const char* d, size_t s) override {
    const Transferred put = real_.Write(h, d, s);
    if (handles_.count(h)) files_[handles_[h]].written.append(d, put.bytes);
    return After(put);
  }
  FileError Sync(Handle h) override {
    const FileError e = real_.Sync(h);
    if (e == FileError::None && handles_.count(h)) {
      File& f = files_[handles_[h]];
      f.synced = f.written;
    }
    return After(e);
  }
  FileError Close(Handle h) override {
    handles_.erase(h);
    return real_.Close(h);
  }
  FileError Rename(const std::string& f, const std::string& t) override {
    const FileError e = real_.Rename(f, t);
    if (e == FileError::None && names_.count(f)) {
      names_[t] = names_[f];
      names_.erase(f);
    }
    return After(e);
  }
  FileError RenameNew(const std::string& f, const std::string& t) override {
    return After(real_.RenameNew(f, t));
  }
  FileError Remove(const std::string& n) override {
    const FileError e = real_.Remove(n);
    if (e == FileError::None) names_.erase(n);
    return After(e);
  }
  FileError SyncFolder() override {
    const FileError e = real_.SyncFolder();
    if (e == FileError::None) durableNames_ = names_;
    return After(e);
  }

 private:
  struct File {
    std::string synced, written;
  };
  Opened Made(const std::string& name, Opened opened) {
    if (opened.error == FileError::None) {
      const int id = next_++;
      files_[id] = {};  // a new file is empty on disk until synced
      names_[name] = id;
      handles_[opened.handle] = id;
    }
    return After(opened);
  }
  template <class T>
  T After(T result) {
    check_(*this);
    return result;
  }

  std::function<void(const PowerCutModel&)> check_;
  int next_ = 0;
  std::map<int, File> files_;
  std::map<std::string, int> names_, durableNames_;
  std::map<Handle, int> handles_;
};

ClassReport AClass() {
  ClassReport report;
  report.folders = {{"/class", FileError::None}};
  AddCard(report, 0, "Owl", "Owl.xls",
          std::string("<html><title>Owl____Tallyquin</title>\r\n") + "x\r\n");
  FinishClass(report);
  return report;
}

TEST(ReportCrashStates, APowerCutAtAnyMomentLeavesTheOldFilesOrTheNewOnesWhole) {
  const ClassReport report = AClass();
  test::TempFolder out;
  DiskFileSystem disk(out.path());
  std::string failed;
  ASSERT_EQ(WriteReport(report, 0, disk, "page.html", "page.csv", failed), FileError::None);
  const std::string newPage = out.Read("page.html"), newTable = out.Read("page.csv");
  ASSERT_FALSE(newPage.empty());
  ASSERT_FALSE(newTable.empty());

  for (const bool before : {true, false}) {
    SCOPED_TRACE(before ? "over an old report" : "the first report");
    test::TempFolder folder;
    DiskFileSystem real(folder.path());
    int calls = 0;
    PowerCutModel model(real, [&](const PowerCutModel& m) {
      ++calls;
      for (const bool namesSynced : {true, false}) {
        for (const auto& [name, whole, old] :
             {std::tuple{"page.html", newPage, "old page"}, {"page.csv", newTable, "old table"}}) {
          const auto left = m.AfterCut(name, namesSynced);
          const bool fine =
              before ? left && (*left == whole || *left == old) : !left || *left == whole;
          EXPECT_TRUE(fine) << name << " after call " << calls
                            << (namesSynced ? ", names as synced" : ", names as they stand") << ": "
                            << (left ? left->substr(0, 40) : "no file");
        }
      }
    });
    if (before) {
      folder.Write("page.html", "old page");
      folder.Write("page.csv", "old table");
      model.Holds("page.html", "old page");
      model.Holds("page.csv", "old table");
    }
    ASSERT_EQ(WriteReport(report, 0, model, "page.html", "page.csv", failed), FileError::None);
    EXPECT_GT(calls, 4);
    // Once the run is over, the new files are what a cut leaves.
    EXPECT_EQ(model.AfterCut("page.html", true), newPage);
    EXPECT_EQ(model.AfterCut("page.csv", true), newTable);
  }
}

}  // namespace
}  // namespace tq::report
