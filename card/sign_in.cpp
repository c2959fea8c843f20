#include "card/sign_in.h"

#include <string_view>

#include "card/card_messages.h"
#include "runtime/codes.h"

namespace tq {
namespace {

constexpr size_t kLongestName = 12;

// Whether every character is a Latin letter, "A" to "Z" or "a" to "z" (codes 65-90, 97-122).
bool IsLatinLetters(std::string_view name) {
  for (size_t i = 0; i < name.size(); ++i) {
    const int16_t c = CodeOfChar(name.substr(i, 1));
    if (c < 65 || c > 122) return false;
    if (c > 90 && c < 97) return false;
  }
  return true;
}

}  // namespace

void SignIn(Context& context) {
  Form& form = context.form;
  Services& services = context.services;
  const std::string candidate =
      services.AskText(Cp1251("Ваше имя, пжлста"), kProgramTitle, form.Tag(), ScreenPoint{0, 3600});
  if (candidate.empty()) {
    services.ShowMessage(RefusalEmptyName(), MessageStyle::Plain, kProgramTitle);
    return;
  }
  if (candidate.size() > kLongestName) {
    services.ShowMessage(RefusalTooLongName(), MessageStyle::Plain, kProgramTitle);
    return;
  }
  if (!IsLatinLetters(candidate)) {
    services.ShowMessage(RefusalNotLatinName(), MessageStyle::Plain, kProgramTitle);
    return;
  }

  form.PupilName = candidate;
  form.SignedIn = -1;
  form.SetCaption(ControlId::Label4, form.PupilName);
  form.SetFilePattern(form.PupilName + ".xls");
  // A card that a crash left moved aside is put back first, so that it is judged as it was.
  context.card.RecoverCard();
  form.CardMatchCount = static_cast<int16_t>(services.CountMatchingFiles(form.FilePattern()));

  const bool found = form.CardMatchCount != 0;
  if (found && context.card.VerifyCard()) return;
  // The card is made before the pupil is told of it, so that what the message says is true.
  if (!context.card.CreateCard()) {
    services.ShowMessage(CardNotMadeMessage(form.PupilName, context.card.WhyNotWritten(), found),
                         MessageStyle::Critical, kProgramTitle);
    return;
  }
  services.ShowMessage(found ? StrangeCardMessage(form.PupilName) : NewCardMessage(form.PupilName),
                       MessageStyle::Plain, kProgramTitle);
}

void Label3_Click(Context& context) { SignIn(context); }
void Label4_Click(Context& context) { SignIn(context); }

}  // namespace tq
