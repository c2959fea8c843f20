// The settings file: the bytes a save writes, what loading makes of whole and malformed files,
// saves that refuse or fail without harming the old file, and a crash at any point of a save.

#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>

#include "runtime/codes.h"
#include "settings/settings.h"
#include "tests/support/rig.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/stopping_file_system.h"

namespace tq {
namespace {

using test::FaultyFileSystem;
using test::FileOp;
using test::TempFolder;
using test::W;

// What the six settings and the tag of a window are.
struct Shown {
  std::array<std::string, 4> fields;  // Text5, Text6, Text7, Text1
  std::array<int16_t, 2> boxes;       // Check2, Check3
  std::string tag;
  bool operator==(const Shown&) const = default;
};
void PrintTo(const Shown& s, std::ostream* os) {
  *os << "{" << s.fields[0] << ", " << s.fields[1] << ", " << s.fields[2] << ", \"" << s.fields[3]
      << "\", box " << s.boxes[0] << ", box " << s.boxes[1] << ", tag \"" << s.tag << "\"}";
}
Shown ShownBy(const Form& form) {
  return {{form.Text(ControlId::Text5), form.Text(ControlId::Text6), form.Text(ControlId::Text7),
           form.Text(ControlId::Text1)},
          {form.Value(ControlId::Check2), form.Value(ControlId::Check3)},
          form.Tag()};
}
const Shown kLayoutValues{{"2", "4", "10", ""}, {0, 0}, "vusk"};

// A window's handlers over a file system the test holds.
using Rig = test::Rig<test::GivenFiles>;

// A fresh window loaded from `folder`, as the next start of the program.
Shown LoadFrom(const TempFolder& folder) {
  DiskFileSystem disk(folder.path());
  Rig rig(disk);
  rig.form.SignedIn = -1;
  Form_Load(rig.context);
  EXPECT_EQ(rig.form.SignedIn, 0);
  EXPECT_TRUE(rig.dialogs.shown.empty()) << "loading shows nothing";
  return ShownBy(rig.form);
}

void Type(Form& form, const Shown& s) {
  const ControlId fields[] = {ControlId::Text5, ControlId::Text6, ControlId::Text7,
                              ControlId::Text1};
  for (size_t i = 0; i < 4; ++i) form.PupilTypes(fields[i], s.fields[i]);
  form.PupilSetsValue(ControlId::Check2, s.boxes[0]);
  form.PupilSetsValue(ControlId::Check3, s.boxes[1]);
}

const std::string kStartFile = "fhnddd\r\nvusk\r\n";
const std::string kOwlFile = "gixfed\r\nOwl\r\n";

// The save of the fault and crash tables: settings 3, 5, 20, 2, minus ticked, "Owl" signed in,
// which writes kOwlFile; a message it shows is answered with OK.
void SaveOwl(Rig& rig) {
  Type(rig.form, {{"3", "5", "20", "2"}, {1, 0}, ""});
  rig.form.SignedIn = -1;
  rig.form.PupilName = "Owl";
  rig.dialogs.buttons.push_back(MessageAnswer::Ok);
  Command1_Click(rig.context);
}

// A save writes the six settings as bytes, then the pupil's name while one is signed in and
// "vusk" otherwise, each line ended by CR LF; it shows nothing and leaves no new file.
TEST(SettingsSave, TheBytesOfASave) {
  const struct {
    const char* name;
    std::optional<Shown> typed;      // nullopt: the layout values
    bool signedIn;                   // "Owl" is the pupil's name either way
    std::optional<std::string> old;  // the settings file before, if any
    std::string bytes;
  } cases[] = {
      {"the start settings with nobody signed in give the fourteen bytes", std::nullopt, false,
       std::nullopt,
       std::string("\x66\x68\x6E\x64\x64\x64\x0D\x0A"
                   "vusk\x0D\x0A")},
      {"a signed-in pupil is line two", Shown{{"3", "5", "20", "2"}, {1, 0}, ""}, true, kStartFile,
       kOwlFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::Harness h;
    if (c.typed) Type(h.form, *c.typed);
    h.form.SignedIn = c.signedIn ? -1 : 0;
    h.form.PupilName = "Owl";
    if (c.old) h.folder.Write("zolv.cfg", *c.old);
    Command1_Click(h.context);
    EXPECT_EQ(h.folder.Read("zolv.cfg"), c.bytes);
    EXPECT_TRUE(h.dialogs.shown.empty());
    EXPECT_FALSE(h.folder.Exists(kNewSettingsFileName));
  }
}

TEST(SettingsSave, ASaveLoadsBackAsShownWithHalvesToEven) {
  test::Harness h;
  Type(h.form, {{"3", "-5", "40", "2.5"}, {1, 2}, ""});
  h.form.SignedIn = -1;
  h.form.PupilName = "Ann";
  Command1_Click(h.context);
  EXPECT_EQ(LoadFrom(h.folder), (Shown{{"3", "-5", "40", "2"}, {1, 2}, "Ann"}));
  EXPECT_EQ(h.folder.Read("zolv.cfg").substr(3, 3), "\x66\x65\x66");

  Type(h.form, {{"0", "155", "-100", "3.5"}, {0, 0}, ""});
  h.form.SignedIn = 0;
  Command1_Click(h.context);
  EXPECT_EQ(LoadFrom(h.folder), (Shown{{"0", "155", "-100", "4"}, {0, 0}, "vusk"}));
  EXPECT_TRUE(h.dialogs.shown.empty());
}

TEST(SettingsFormat, FieldBytes) {
  const struct {
    double value;
    std::optional<int> byte;
  } cases[] = {
      {2, 102},    {2.5, 102},   {3.5, 104},  {-100, 0}, {-100.5, 0}, {155, 255},  {155.4, 255},
      {-89, 11},   {-88, 12},    {-86, 14},   {-90, {}}, {-87, {}},   {-89.6, {}}, {-87.4, {}},
      {-87.5, 12}, {-100.6, {}}, {155.5, {}}, {156, {}}, {-101, {}},  {1e300, {}}, {-1e300, {}},
  };
  for (const auto& c : cases) {
    const auto byte = FieldByte(c.value);
    EXPECT_EQ(byte ? std::optional<int>(*byte) : std::nullopt, c.byte) << c.value;
  }
  EXPECT_EQ(BoxByte(2), 102);
  EXPECT_FALSE(BoxByte(3));
  EXPECT_FALSE(BoxByte(-1));
}

// A save of a value that would not load back as itself refuses, and touches no file.
TEST(SettingsSave, UnfitValuesRefuseAndLeaveTheOldFile) {
  const struct {
    ControlId id;
    const char* text;
    const char* caption;
  } cases[] = {
      {ControlId::Text5, "-90", "Кол-во знаков"},    {ControlId::Text6, "-87", "Кол-во пар"},
      {ControlId::Text7, "-101", "Кол-во примеров"}, {ControlId::Text1, "156", "Точность (0-4)"},
      {ControlId::Text1, "1e10", "Точность (0-4)"},
  };
  for (const auto& c : cases) {
    test::Harness h;
    h.folder.Write("zolv.cfg", kOwlFile);
    h.form.PupilTypes(c.id, c.text);
    h.dialogs.buttons.push_back(MessageAnswer::Ok);
    Command1_Click(h.context);
    EXPECT_EQ(h.folder.Read("zolv.cfg"), kOwlFile) << c.text;
    EXPECT_FALSE(h.folder.Exists(kNewSettingsFileName));
    ASSERT_EQ(h.dialogs.MessagesUtf8().size(), 1u);
    EXPECT_EQ(h.dialogs.MessagesUtf8()[0],
              std::string("Настройки не сохранены: число в поле \"") + c.caption +
                  "\" не помещается в файл настроек.\rМожно от -100 до 155, кроме -90 и -87.");
    EXPECT_EQ(h.dialogs.shown[0].style, MessageStyle::Critical);
    EXPECT_EQ(h.dialogs.shown[0].title, "Tallyquin");
  }
  test::Harness h;
  h.form.PupilSetsValue(ControlId::Check3, 3);
  h.dialogs.buttons.push_back(MessageAnswer::Ok);
  Command1_Click(h.context);
  EXPECT_FALSE(h.folder.Exists("zolv.cfg"));
  EXPECT_EQ(
      h.dialogs.MessagesUtf8(),
      std::vector<std::string>{"Настройки не сохранены: флажок \"/\" в недопустимом положении."});
}

TEST(SettingsSave, ReadOnlyFolderOrFullDiskTellsThePupilAndKeepsTheOldFile) {
  const struct {
    FaultyFileSystem::Fault fault;
    const char* reason;
  } cases[] = {
      {{FileOp::OpenWrite, 1, FileError::ReadOnly, true}, "В эту папку нельзя записывать."},
      {{FileOp::OpenWrite, 1, FileError::PermissionDenied, true}, "В эту папку нельзя записывать."},
      {{FileOp::ShortWrite, 1, FileError::None, true}, "На диске нет места."},
      {{FileOp::Write, 1, FileError::NoSpace, true}, "На диске нет места."},
      {{FileOp::Sync, 1, FileError::Io, true}, "Диск не принял запись."},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    folder.Write("zolv.cfg", kOwlFile);
    DiskFileSystem disk(folder.path());
    FaultyFileSystem faulty(disk);
    faulty.SetFault(c.fault);
    Rig rig(faulty);
    rig.dialogs.buttons.push_back(MessageAnswer::Ok);
    Command1_Click(rig.context);
    EXPECT_GT(faulty.FaultsInjected(), 0) << FileOpName(c.fault.op);
    EXPECT_EQ(rig.dialogs.MessagesUtf8(),
              std::vector<std::string>{std::string("Настройки не сохранены.\r") + c.reason});
    EXPECT_EQ(folder.Read("zolv.cfg"), kOwlFile) << FileOpName(c.fault.op);
    EXPECT_FALSE(folder.Exists(kNewSettingsFileName)) << FileOpName(c.fault.op);
  }
}

// A save while another program's save of the same folder is under way: the new file that
// program holds is left alone, and the pupil hears why, not that the disk failed.
TEST(SettingsSave, ASaveBesideAnotherProgramsSaveIsToldSoAndHarmsNeither) {
  TempFolder folder;
  folder.Write("zolv.cfg", kOwlFile);
  DiskFileSystem otherDisk(folder.path());
  TextFiles other(otherDisk);
  ASSERT_EQ(other.CreateForWriting(kNewSettingsFileName, kSettingsSlot), FileError::None);
  ASSERT_EQ(other.WriteLine(kSettingsSlot, "fhnddd"), FileError::None);

  DiskFileSystem disk(folder.path());
  Rig rig(disk);
  rig.dialogs.buttons.push_back(MessageAnswer::Ok);
  Command1_Click(rig.context);
  EXPECT_EQ(rig.dialogs.MessagesUtf8(),
            std::vector<std::string>{
                "Настройки не сохранены.\rФайл настроек сейчас пишет другая программа."});
  EXPECT_EQ(folder.Read("zolv.cfg"), kOwlFile);

  // The other save goes on to its end.
  ASSERT_EQ(other.WriteLine(kSettingsSlot, "vusk"), FileError::None);
  ASSERT_EQ(other.CloseFile(kSettingsSlot), FileError::None);
  ASSERT_EQ(other.RenameFile(kNewSettingsFileName, kSettingsFileName), FileError::None);
  EXPECT_EQ(folder.Read("zolv.cfg"), "fhnddd\r\nvusk\r\n");
}

// Every file call a clean save makes is failed in turn, once and from then on: the settings file is
// then the old one or the new one, byte for byte; the pupil is told whenever it is not confirmed
// new; and the next start leaves no new file behind and shows what the settings file holds.
TEST(SettingsSave, FaultTableOverEveryCallOfASave) {
  for (const bool hadOld : {true, false}) {
    // Count the calls of a clean save.
    TempFolder clean;
    if (hadOld) clean.Write("zolv.cfg", kStartFile);
    DiskFileSystem cleanDisk(clean.path());
    FaultyFileSystem counter(cleanDisk);
    {
      Rig rig(counter);
      SaveOwl(rig);
      ASSERT_EQ(clean.Read("zolv.cfg"), kOwlFile);
    }
    int walked = 0;
    for (const FaultyFileSystem::Fault& fault : test::SweepFaults(counter)) {
      SCOPED_TRACE(test::FaultName(fault) + (hadOld ? " over an old file" : " as the first save"));
      TempFolder folder;
      if (hadOld) folder.Write("zolv.cfg", kStartFile);
      DiskFileSystem disk(folder.path());
      FaultyFileSystem faulty(disk);
      faulty.SetFault(fault);
      Rig rig(faulty);
      SaveOwl(rig);
      if (fault.persistent) {
        ASSERT_GE(faulty.FaultsInjected(), 1);
      } else {
        ASSERT_EQ(faulty.FaultsInjected(), 1);
      }
      ++walked;

      EXPECT_EQ(rig.dialogs.shown.size(), 1u) << "a failed save is never silent";
      const bool isNew = folder.Exists("zolv.cfg") && folder.Read("zolv.cfg") == kOwlFile;
      const bool isOld =
          hadOld ? folder.Read("zolv.cfg") == kStartFile : !folder.Exists("zolv.cfg");
      EXPECT_TRUE(isNew || isOld) << "zolv.cfg holds " << folder.Read("zolv.cfg").size()
                                  << " other bytes";
      const auto messages = rig.dialogs.MessagesUtf8();
      if (!messages.empty() && messages[0].rfind("Настройки не сохранены.", 0) == 0) {
        EXPECT_TRUE(isOld) << "told not saved, but the file changed";
      }

      const Shown loaded = LoadFrom(folder);
      EXPECT_FALSE(folder.Exists(kNewSettingsFileName));
      EXPECT_EQ(loaded, isNew    ? (Shown{{"3", "5", "20", "2"}, {1, 0}, "Owl"})
                        : hadOld ? (Shown{{"2", "4", "10", "0"}, {0, 0}, "vusk"})
                                 : kLayoutValues);
    }
    EXPECT_GE(walked, 5) << "open, write, sync, close, rename, folder sync at least";
  }
}

TEST(SettingsSave, ACrashAtAnyPointLeavesOldOrNewAndTheNextStartCleansUp) {
  const auto save = [](FileSystem& files) {
    Rig rig(files);
    SaveOwl(rig);
  };
  TempFolder clean;
  DiskFileSystem cleanDisk(clean.path());
  const int total = test::CallsOfAWholeRun(cleanDisk, save);
  ASSERT_GE(total, 6);
  for (int k = 0; k < total; ++k) {
    SCOPED_TRACE("crash after " + std::to_string(k) + " calls");
    TempFolder folder;
    folder.Write("zolv.cfg", kStartFile);
    DiskFileSystem disk(folder.path());
    test::StoppingFileSystem crashing(disk, k);
    save(crashing);
    const Shown loaded = LoadFrom(folder);
    EXPECT_FALSE(folder.Exists(kNewSettingsFileName));
    const std::string now = folder.Read("zolv.cfg");
    EXPECT_TRUE(now == kStartFile || now == kOwlFile) << now.size() << " other bytes";
    EXPECT_EQ(loaded, now == kOwlFile ? (Shown{{"3", "5", "20", "2"}, {1, 0}, "Owl"})
                                      : (Shown{{"2", "4", "10", "0"}, {0, 0}, "vusk"}));
  }
}

// A new file left by a crash: whole, it takes the settings file's place; cut short at any
// length, it is removed and the settings file stays.
TEST(SettingsLoad, RecoversOrRemovesANewFileLeftBehind) {
  for (size_t length = 0; length <= kOwlFile.size(); ++length) {
    for (const bool hadOld : {true, false}) {
      SCOPED_TRACE(std::to_string(length) + (hadOld ? " bytes over an old file" : " bytes"));
      TempFolder folder;
      if (hadOld) folder.Write("zolv.cfg", kStartFile);
      folder.Write(kNewSettingsFileName, kOwlFile.substr(0, length));
      const Shown loaded = LoadFrom(folder);
      EXPECT_FALSE(folder.Exists(kNewSettingsFileName));
      if (length == kOwlFile.size()) {
        EXPECT_EQ(folder.Read("zolv.cfg"), kOwlFile);
        EXPECT_EQ(loaded.tag, "Owl");
      } else if (hadOld) {
        EXPECT_EQ(folder.Read("zolv.cfg"), kStartFile);
      } else {
        EXPECT_FALSE(folder.Exists("zolv.cfg"));
        EXPECT_EQ(loaded, kLayoutValues);
      }
    }
  }
  // Longer than any settings file: never taken in, neither when the whole is made as a save
  // makes a file, nor when its first 4 KB and a byte are.
  const std::string overTheCap = "gixfed\r\n" + std::string(kLongestSettingsFile, 'O') + "\r\n";
  const std::string wholeAtTheCap =
      "gixfed\r\n" + std::string(kLongestSettingsFile + 1 - 10, 'O') + "\r\nmore\r\n";
  const std::string notWhole[] = {"gixfed\r\nOw\rl\r\n", "gixfe\r\nOwl\r\n", "gixfzd\r\nOwl\r\n",
                                  "gixfed\nOwl\r\n",     overTheCap,         wholeAtTheCap};
  for (const std::string& bytes : notWhole) {
    TempFolder folder;
    folder.Write("zolv.cfg", kStartFile);
    folder.Write(kNewSettingsFileName, bytes);
    LoadFrom(folder);
    EXPECT_EQ(folder.Read("zolv.cfg"), kStartFile) << bytes.substr(0, 20);
    EXPECT_FALSE(folder.Exists(kNewSettingsFileName));
  }
}

TEST(SettingsLoad, NoFileKeepsTheLayoutValues) {
  TempFolder folder;
  folder.Write("zolv.cfg.bak", kOwlFile);  // only the exact name counts
  EXPECT_EQ(LoadFrom(folder), kLayoutValues);
}

TEST(SettingsLoad, LoadingCountsThroughTheFileList) {
  test::Harness h;
  h.folder.Write("zolv.cfg", kOwlFile);
  Form_Load(h.context);
  EXPECT_EQ(h.form.FilePattern(), "zolv.cfg");
  EXPECT_EQ(ShownBy(h.form), (Shown{{"3", "5", "20", "2"}, {1, 0}, "Owl"}));
}

// Whatever the file holds, the window opens, with every setting the file gave and the layout
// value for the rest.
TEST(SettingsLoad, MalformedFilesStillOpenTheWindow) {
  const struct {
    const char* name;
    std::string bytes;
    Shown shown;
  } cases[] = {
      {"empty", "", kLayoutValues},
      {"only a line end", "\r\n", kLayoutValues},
      {"line 1 of one byte, no line 2", "f\r\n", {{"2", "4", "10", ""}, {0, 0}, "vusk"}},
      {"line 1 of three bytes", "gix\r\nAnn\r\n", {{"3", "5", "20", ""}, {0, 0}, "Ann"}},
      {"line 1 of five bytes", "gixfe\r\nAnn\r\n", {{"3", "5", "20", "2"}, {1, 0}, "Ann"}},
      {"no line end at all", "gixfed", {{"3", "5", "20", "2"}, {1, 0}, "vusk"}},
      {"no line 2", "gixfed\r\n", {{"3", "5", "20", "2"}, {1, 0}, "vusk"}},
      {"empty line 2", "gixfed\r\n\r\n", {{"3", "5", "20", "2"}, {1, 0}, ""}},
      {"line 2 without its end", "gixfed\r\nAnn", {{"3", "5", "20", "2"}, {1, 0}, "Ann"}},
      {"line 1 longer than six",
       "gixfedXYZ\r\nAnn\r\nmore\r\n",
       {{"3", "5", "20", "2"}, {1, 0}, "Ann"}},
      {"box bytes outside 100 to 102", "gixfzc\r\nAnn\r\n", {{"3", "5", "20", "2"}, {0, 0}, "Ann"}},
      {"greyed boxes", "gixffff\r\nAnn\r\n", {{"3", "5", "20", "2"}, {2, 2}, "Ann"}},
      {"lowest and highest bytes",
       std::string("\0\xff\x01\x0b"
                   "dd\r\nAnn\r\n",
                   13),
       {{"-100", "155", "-99", "-89"}, {0, 0}, "Ann"}},
      {"lone line feeds", "gixfed\nAnn\n", {{"3", "5", "20", "2"}, {1, 0}, "Ann"}},
      {"a line break among the settings",
       "gi\rxfed\r\nAnn\r\n",
       {{"3", "5", "10", ""}, {0, 0}, "xfed"}},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    folder.Write("zolv.cfg", c.bytes);
    EXPECT_EQ(LoadFrom(folder), c.shown) << c.name;
  }
}

TEST(SettingsLoad, AFileThatCannotBeReadStillOpensTheWindow) {
  for (const FileOp op : {FileOp::OpenRead, FileOp::Read}) {
    TempFolder folder;
    folder.Write("zolv.cfg", kOwlFile);
    DiskFileSystem disk(folder.path());
    FaultyFileSystem faulty(disk);
    faulty.SetFault({op, 1, FileError::Io, true});
    Rig rig(faulty);
    Form_Load(rig.context);
    EXPECT_EQ(faulty.FaultsInjected(), 1) << FileOpName(op);
    EXPECT_EQ(ShownBy(rig.form), kLayoutValues) << FileOpName(op);
    EXPECT_TRUE(rig.dialogs.shown.empty());
  }
}

// A settings file of one endless line costs no more than its first few KB: the settings
// come from its start and the rest is never read.
TEST(SettingsLoad, AHugeFileIsReadOnlyToItsCap) {
  TempFolder folder;
  folder.Write("zolv.cfg", "gixfed" + std::string(8u << 20, 'x'));
  DiskFileSystem disk(folder.path());
  FaultyFileSystem counting(disk);
  Rig rig(counting);
  Form_Load(rig.context);
  EXPECT_LE(counting.BytesRead(), kLongestSettingsFile);
  EXPECT_EQ(ShownBy(rig.form), (Shown{{"3", "5", "20", "2"}, {1, 0}, "vusk"}));
}

}  // namespace
}  // namespace tq
