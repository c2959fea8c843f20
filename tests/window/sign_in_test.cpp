// Signing in by name from either label, with the real card in a temporary folder.

#include "window/sign_in.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/card/card_fixture.h"

namespace tq::test {
namespace {

// A bare \r parts the lines of a message. The expected texts are UTF-8 and are compared with
// MessagesUtf8, which converts what was shown from Windows-1251.
const std::string kRefusalA = "C-c-c-ccпади...\rну и не надо...";
const std::string kRefusalB = "C-c-c-ccпади...\rне больше 12 символов";
const std::string kRefusalC = "C-c-c-ccпади...\rимя должно состоять\rтолько из латинских букв...";

// The texts are compared whole, so the blank between `.xls` and \r is part of what is expected.
std::string NewCardText(const std::string& name) {
  return "Ла-а-а-адно, " + name +
         "\rУ тебя ещё нет личной карточки,\rпоэтому, мы заведём новую.\rВсе данные будут "
         "храниться\rВ файле " +
         name + ".xls \rЕго можно открыть программой\rExcel или Iexplorer...";
}

std::string StrangeCardText(const std::string& name) {
  return "Файл, носящий имя " + name +
         ".xls, странный какой-то...\rВозможно, было совершено\rнесанкционированное "
         "редактирование\rэтого файла... В любом случае\rмы его удалили и заменили исходным "
         "файлом.";
}

// A window before any sign-in, its tag set as the settings file left it.
struct SignInFixture : CardFixture {
  SignInFixture() : CardFixture("") {
    form.SetTag("vusk");
    // The caption goes in as Windows-1251, as the core holds its texts; the tag and the pattern
    // are ASCII and need no conversion.
    form.SetCaption(ControlId::Label4, W("Инкогнито"));
    form.SetFilePattern("*.xls");
  }
  // Clicks a name label and answers the prompt with `name`, every message with OK.
  void SignInAs(std::optional<std::string> name, bool viaLabel3 = false) {
    // The queues are replaced, not added to, so an OK that a silent sign-in left unused cannot
    // answer a later message. With a single OK queued, a second message in one sign-in throws.
    dialogs.texts = {std::move(name)};
    dialogs.buttons = {MessageAnswer::Ok};
    // From here `shown` holds this sign-in's dialogs alone, which lets the tests count them: 1 is
    // the prompt by itself, 2 is the prompt and a message.
    dialogs.shown.clear();
    viaLabel3 ? Label3_Click(context) : Label4_Click(context);
  }
};

TEST(SignIn, ThePromptOffersTheTagAtTheLeftEdge) {
  SignInFixture b;
  b.SignInAs("Owl");
  // This call clears `shown`, so the checks below see only the second prompt, opened from Label3
  // once Owl has signed in.
  b.SignInAs("Owl", true);
  ASSERT_FALSE(b.dialogs.shown.empty());
  const ShownDialog& prompt = b.dialogs.shown[0];
  EXPECT_TRUE(prompt.isPrompt);
  EXPECT_EQ(prompt.text, W("Ваше имя, пжлста"));
  EXPECT_EQ(prompt.title, "Tallyquin");
  EXPECT_EQ(prompt.defaultText, "vusk");  // the tag, not the pupil now signed in
  ASSERT_TRUE(prompt.position.has_value());
  EXPECT_EQ(prompt.position->x, 0.f);
  EXPECT_EQ(prompt.position->y, 3600.f);
  EXPECT_EQ(b.form.Tag(), "vusk");
}

TEST(SignIn, BadNamesAreRefusedAndChangeNothing) {
  const struct {
    const char* name;
    std::optional<std::string> typed;
    std::string message;
  } cases[] = {
      {"empty", "", kRefusalA},
      {"cancelled", std::nullopt, kRefusalA},
      {"13 letters", "Abcdefghijklm", kRefusalB},
      {"13 characters of any kind, length first", "1234567890123", kRefusalB},
      {"a digit", "Owl7", kRefusalC},
      {"an underscore", "Owl_", kRefusalC},
      {"a blank inside", "O wl", kRefusalC},
      {"a leading blank", " Owl", kRefusalC},
      {"code 64", "@", kRefusalC},
      {"code 91", "[", kRefusalC},
      {"code 96", "`", kRefusalC},
      {"code 123", "{", kRefusalC},
      {"a Cyrillic letter", W("Owlя"), kRefusalC},
      {"Cyrillic only", W("Сова"), kRefusalC},
  };
  for (const bool signedInBefore : {false, true}) {
    for (const auto& c : cases) {
      SignInFixture b;
      if (signedInBefore) b.SignInAs("Owl");
      const std::string pupil = b.form.PupilName, label = b.form.Caption(ControlId::Label4),
                        pattern = b.form.FilePattern();
      const int16_t signedIn = b.form.SignedIn, matches = b.form.CardMatchCount;
      const auto files = b.FolderFiles();
      b.SignInAs(c.typed);
      EXPECT_EQ(b.dialogs.MessagesUtf8(), std::vector<std::string>{c.message}) << c.name;
      ASSERT_EQ(b.dialogs.shown.size(), 2u) << c.name;
      EXPECT_EQ(b.dialogs.shown[1].style, MessageStyle::Plain) << c.name;
      EXPECT_EQ(b.dialogs.shown[1].title, "Tallyquin") << c.name;
      EXPECT_EQ(b.form.PupilName, pupil) << c.name;
      EXPECT_EQ(b.form.SignedIn, signedIn) << c.name;
      EXPECT_EQ(b.form.Caption(ControlId::Label4), label) << c.name;
      EXPECT_EQ(b.form.FilePattern(), pattern) << c.name;
      EXPECT_EQ(b.form.CardMatchCount, matches) << c.name;
      EXPECT_EQ(b.FolderFiles(), files) << c.name;
    }
  }
}

// The card is made before the message tells of it, so that the message is never false.
TEST(SignIn, ANewPupilGetsACardAndIsThenToldOfIt) {
  // Abcdefghijkl has the full 12 letters, A and z are the two ends of the letter codes, and OWL
  // and owl must keep their case as typed. vusk equals the tag and is a name like the others.
  for (const std::string name : {"Owl", "Abcdefghijkl", "OWL", "owl", "A", "z", "vusk"}) {
    SignInFixture b;
    // onOpen runs inside ShowMessage before the answer is given, so the file is read while the
    // message is still open. The prompt is passed over, as no card is due by then.
    b.dialogs.onOpen = [&](const ShownDialog& d) {
      if (!d.isPrompt) {
        EXPECT_EQ(b.folder.Read(name + ".xls"), Bytes(Card(name, {}))) << name;
      }
    };
    b.SignInAs(name);
    EXPECT_EQ(b.dialogs.MessagesUtf8(), std::vector<std::string>{NewCardText(name)}) << name;
    EXPECT_EQ(b.dialogs.shown.back().style, MessageStyle::Plain);
    EXPECT_EQ(b.dialogs.shown.back().title, "Tallyquin");
    EXPECT_EQ(b.form.PupilName, name);
    EXPECT_EQ(b.form.SignedIn, -1);
    EXPECT_EQ(b.form.Caption(ControlId::Label4), name);
    EXPECT_EQ(b.form.FilePattern(), name + ".xls");
    // The count tells what was found at sign-in, not the card made since: it stays 0 although the
    // file is now there.
    EXPECT_EQ(b.form.CardMatchCount, 0);
    EXPECT_EQ(b.folder.Read(name + ".xls"), Bytes(Card(name, {}))) << name;
  }
}

TEST(SignIn, AGenuineCardSignsInSilentlyAndIsNotTouched) {
  SignInFixture b;
  // The row gives a rewrite away: a fresh card has no rows, so the byte comparison at the end
  // would fail.
  const std::string bytes = Bytes(Card("Owl", {SampleRow("kept")}));
  b.folder.Write("Owl.xls", bytes);
  b.folder.Write("Owlet.xls", bytes);  // matches only by a pattern with wildcards
  b.SignInAs("Owl");
  EXPECT_EQ(b.dialogs.shown.size(), 1u);  // the prompt alone
  // A pattern such as Owl*.xls would count 2 here.
  EXPECT_EQ(b.form.CardMatchCount, 1);
  EXPECT_EQ(b.form.Caption(ControlId::Label4), "Owl");
  EXPECT_EQ(b.folder.Read("Owl.xls"), bytes);
}

TEST(SignIn, AStrangeCardIsReplacedAndThenTheMessageTellsOfIt) {
  SignInFixture b;
  const std::string strange =
      Bytes({Heading("Owl")[0], "<b>edited</b></td>", kLine3, kLine4, kLine5, SampleRow("x")});
  b.folder.Write("Owl.xls", strange);
  b.dialogs.onOpen = [&](const ShownDialog& d) {
    if (!d.isPrompt) {
      EXPECT_EQ(b.folder.Read("Owl.xls"), Bytes(Card("Owl", {})));
    }
  };
  b.SignInAs("Owl");
  EXPECT_EQ(b.dialogs.MessagesUtf8(), std::vector<std::string>{StrangeCardText("Owl")});
  EXPECT_EQ(b.form.CardMatchCount, 1);
  EXPECT_EQ(b.folder.Read("Owl.xls"), Bytes(Card("Owl", {})));
  EXPECT_EQ(b.FolderFiles(), std::vector<std::string>{"Owl.xls"});
}

TEST(SignIn, ARefusedNameKeepsTheDrillsOnTheEarlierCard) {
  SignInFixture b;
  b.SignInAs("Owl");
  b.SignInAs("Owl7");
  b.SignInAs("");
  EXPECT_EQ(b.form.Caption(ControlId::Label4), "Owl");
  b.Drill("after refusals");
  EXPECT_EQ(b.CardLines(), Card("Owl", {SampleRow("after refusals")}));
  EXPECT_EQ(b.FolderFiles(), std::vector<std::string>{"Owl.xls"});
}

TEST(SignIn, AnotherNameMovesTheDrillsToItsCard) {
  SignInFixture b;
  b.SignInAs("Owl");
  b.SignInAs("Eagle");
  b.Drill("eagle's");
  EXPECT_EQ(b.CardLines(), Card("Eagle", {SampleRow("eagle's")}));
  // Owl's card is read by its file name, to show that Eagle's drill added no row to it.
  EXPECT_EQ(LinesOf(b.folder.Read("Owl.xls")), Card("Owl", {}));
  b.SignInAs("Eagle");  // the same name again: verified, nothing shown
  EXPECT_EQ(b.dialogs.shown.size(), 1u);
}

// A folder the pupil may enter but not read: its listing fails. The card's own name still
// tells whether it is there, so a card with rows is never taken for none and replaced.
TEST(SignIn, AFolderThatCannotBeListedKeepsTheCardAndItsRows) {
  SignInFixture b;
  // RegularFiles now returns an empty list, while Exists and Kind still ask the real disk about a
  // single name.
  b.fs.listingFails = true;
  const std::vector<std::string> rows = {SampleRow("1"), SampleRow("2"), SampleRow("3"),
                                         SampleRow("4"), SampleRow("5")};
  b.folder.Write("Owl.xls", Bytes(Card("Owl", rows)));
  b.SignInAs("Owl");
  EXPECT_EQ(b.dialogs.shown.size(), 1u);  // the prompt alone
  // One match although the listing gave none, so the count cannot rest on the listing alone.
  EXPECT_EQ(b.form.CardMatchCount, 1);
  b.Drill("sixth");
  EXPECT_EQ(b.CardLines(), Card("Owl", Concat(rows, {SampleRow("sixth")})));
}

// A card that is a link whose target cannot be opened just now (no access for the moment, or
// busy): a card is there all the same, so it is neither replaced by an empty one nor is the
// pupil told of a new card, and the link and the rows it leads to stay.
TEST(SignIn, ACardLinkThatCannotBeOpenedJustNowIsKept) {
  for (const FileError error : {FileError::PermissionDenied, FileError::Busy}) {
    SCOPED_TRACE(FileErrorName(error));
    SignInFixture b;
    TempFolder outside;
    const std::string card = Bytes(Card("Owl", {SampleRow("kept")}));
    outside.Write("Owl.xls", card);
    std::filesystem::create_symlink(outside.PathOf("Owl.xls"), b.folder.PathOf("Owl.xls"));
    b.fs.SetFault({FileOp::OpenRead, 1, error, true});
    b.SignInAs("Owl");
    b.fs.ClearFault();
    EXPECT_EQ(b.dialogs.MessagesUtf8(), std::vector<std::string>{});
    EXPECT_EQ(b.form.SignedIn, -1);
    EXPECT_TRUE(std::filesystem::is_symlink(b.folder.PathOf("Owl.xls")));
    EXPECT_EQ(outside.Read("Owl.xls"), card);
  }
}

// Where the new card cannot be made, the pupil is told so, in the words of a failed write, and
// whatever stood at the card's name stays as it was.
TEST(SignIn, ACardThatCannotBeMadeIsToldTrulyAndNothingIsReplaced) {
  const std::string strange =
      Bytes({Heading("Owl")[0], "<b>edited</b></td>", kLine3, kLine4, kLine5, SampleRow("x")});
  // Each expected text opens with these words and goes on to name the entry in the way; only the
  // case of the strange card adds that the file was left as it was.
  const std::string notMade = "Э-э-э... карточку не удалось записать\rв файл Owl.xls.\r";
  const struct {
    const char* name;
    const char* card;          // what stands at Owl.xls: "strange", "folder" or none
    const char* besideFolder;  // a folder planted at Owl.xls.new
    std::string told;
  } cases[] = {
      {"a strange card, its new file's name blocked", "strange", "Owl.xls.new",
       notMade + "В папке мешает посторонний файл Owl.xls.new.\rСтранный файл оставлен как был."},
      {"no card, its new file's name blocked", "", "Owl.xls.new",
       notMade + "В папке мешает посторонний файл Owl.xls.new."},
      {"a folder at the card's name", "folder", "",
       notMade + "В папке мешает посторонний файл Owl.xls."},
  };
  for (const auto& c : cases) {
    SignInFixture b;
    const std::string card = c.card;
    if (card == "strange") b.folder.Write("Owl.xls", strange);
    if (card == "folder") std::filesystem::create_directory(b.folder.PathOf("Owl.xls"));
    // An empty string plants nothing; the last case needs no second obstacle, as the folder at
    // Owl.xls is one already.
    if (*c.besideFolder) std::filesystem::create_directory(b.folder.PathOf(c.besideFolder));
    // Gives the file's bytes, or a word for a folder or for nothing, so that one string comparison
    // covers all three states. The folder is tested first because Exists is true for it too.
    const auto atCardsName = [&b] {
      if (std::filesystem::is_directory(b.folder.PathOf("Owl.xls"))) return std::string("folder");
      return b.folder.Exists("Owl.xls") ? b.folder.Read("Owl.xls") : std::string("nothing");
    };
    const std::string before = atCardsName();
    b.SignInAs("Owl");
    // Exactly one message: the texts about a new or a replaced card must not appear when no card
    // was made.
    EXPECT_EQ(b.dialogs.MessagesUtf8(), std::vector<std::string>{c.told}) << c.name;
    EXPECT_EQ(b.dialogs.shown.back().style, MessageStyle::Critical) << c.name;
    // The name was good, so the pupil is signed in even without a card.
    EXPECT_EQ(b.form.SignedIn, -1) << c.name;
    EXPECT_EQ(atCardsName(), before) << c.name;
  }
}

}  // namespace
}  // namespace tq::test
