#include "window/sign_in.h"

#include "card/card_messages.h"
#include "card/card_names.h"
#include "runtime/codes.h"

namespace tq {

void SignIn(Context& context) {
  Form& form = context.form;
  Services& services = context.services;
  const std::string candidate =
      services.AskText(Cp1251("Ваше имя, пжлста"), kProgramTitle, form.Tag(), ScreenPoint{0, 3600});
  if (candidate.empty()) {
    services.ShowMessage(RefusalEmptyName(), MessageStyle::Plain, kProgramTitle);
    return;
  }
  if (candidate.size() > kLongestPupilName) {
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
  form.SetFilePattern(CardFileName(form.PupilName));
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
