// Fuzz target: sign-in's name checks. The input is the name typed into the sign-in prompt
// (Windows-1251 bytes). A name of 1 to 12 Latin letters is accepted: the pupil is signed in
// under it and has a card of that name, and nothing else is written. Any other name is refused
// with one message, and nothing changes: not the window's state, not the folder.

#include <cstdint>
#include <string>

#include "card/pupil_card.h"
#include "window/sign_in.h"
#include "fuzz/fuzz_support.h"
#include "form/form.h"
#include "tests/support/rig.h"

namespace {

using namespace tq;

bool LatinName(const std::string& name) {
  if (name.empty() || name.size() > 12) return false;
  for (const char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterWorkFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64) return -1;
  const std::string name(reinterpret_cast<const char*>(data), size);
  fuzz::ClearWorkFolder();

  test::Rig<test::WorkingFolder, PupilCard> rig;
  Form& form = rig.form;
  test::FakeDialogs& dialogs = rig.dialogs;
  form.SetTag("vusk");
  const std::string label4 = form.Caption(ControlId::Label4);
  const std::string pattern = form.FilePattern();

  dialogs.texts.push_back(name);
  dialogs.buttons = {MessageAnswer::Ok, MessageAnswer::Ok};
  SignIn(rig.context);

  FUZZ_CHECK(!dialogs.shown.empty() && dialogs.shown[0].isPrompt);
  if (LatinName(name)) {
    FUZZ_CHECK(form.SignedIn == -1);
    FUZZ_CHECK(form.PupilName == name);
    FUZZ_CHECK(form.Caption(ControlId::Label4) == name);
    FUZZ_CHECK(form.FilePattern() == name + ".xls");
    const auto names = fuzz::FileNames();
    FUZZ_CHECK(names.size() == 1 && names[0] == name + ".xls");
    FUZZ_CHECK(rig.card.VerifyCard());
  } else {
    FUZZ_CHECK(dialogs.shown.size() == 2 && !dialogs.shown[1].isPrompt);
    FUZZ_CHECK(form.SignedIn == 0 && form.PupilName.empty());
    FUZZ_CHECK(form.Caption(ControlId::Label4) == label4);
    FUZZ_CHECK(form.FilePattern() == pattern);
    FUZZ_CHECK(fuzz::FileNames().empty());
  }
  return 0;
}
