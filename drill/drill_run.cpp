#include "drill/drill_run.h"

#include <algorithm>

#include "drill/problem_generator.h"
#include "drill/spoken_words.h"
#include "form/practice_settings.h"
#include "runtime/codes.h"
#include "runtime/numbers.h"

namespace tq {

Decimal AnswerValue(std::string answer) {
  std::replace(answer.begin(), answer.end(), ',', '.');
  return Decimal::Read(answer);
}

bool AnswerIsRight(const std::string& answer, const Decimal& correctAnswer) {
  return answer.size() <= kLongestAnswer && AnswerValue(answer) == correctAnswer;
}

std::string WrongAnswerText(const Decimal& correctAnswer, const std::string& answer) {
  return correctAnswer.SignedText() + Cp1251(", а не ") + answer;
}

double PercentRight(int16_t correctCount, double problemCount) {
  // A drill whose count reads as 0 asks nothing; its score is 0 rather than 0 / 0.
  if (problemCount == 0) return 0;
  const double percent = FloorOf(static_cast<double>(correctCount) / problemCount * 100);
  return percent == 0 ? 0 : percent;  // no minus zero from a negative count
}

std::string SummarySeconds(float elapsedSeconds) {
  // The time cut to tenths of a second, in single precision.
  return SignedNumberText(FloorOf(elapsedSeconds * 10.0f) / 10.0f);
}

std::string SummaryText(const std::string& problemCountText, float elapsedSeconds,
                        int16_t correctCount, double percent) {
  const std::string lineBreak = CharFromCode(13);
  return Cp1251("Вы решили ") + problemCountText + Cp1251(" примеров") + lineBreak + Cp1251("за ") +
         SummarySeconds(elapsedSeconds) + Cp1251(" секунд...") + lineBreak +
         Cp1251("Правильно решено") + SignedNumberText(correctCount) + "  (" +
         SignedNumberText(percent) + "%).";
}

void Command2_Click(Context& context) {
  Form& form = context.form;
  Services& services = context.services;

  const PracticeSettings settings(form);
  const DrillSetUp drill = SetUpDrill(form, services.TimeSource());
  if (ProblemsTooLong(drill.digits, settings.Pairs())) {
    services.ShowMessage(Cp1251("Слишком много всего..."), MessageStyle::Critical,
                         Cp1251("Э-э-э... да ты крут."));
    return;
  }

  // What the drill asks with, as the pupil typed it: the card's row keeps it with the outcome.
  const TypedSettings asked = settings.AsTyped();
  // The card is closed by exactly one of the two closing hooks of a drill that began it.
  const bool cardBegun = form.IsSignedIn();
  if (cardBegun) context.card.BeginCardDrill();

  const float startSeconds = services.SecondsSinceMidnight();
  form.CorrectCount = 0;
  const double problems = settings.Problems();
  for (double i = 1; i <= problems; ++i) {
    BuildProblem(form, services.Random(), drill);
    form.SetText(ControlId::Text8, form.ExpressionText);
    std::string answer;
    // The record of answers keeps how long the pupil took, from the first prompt on.
    const float promptSeconds = cardBegun ? services.SecondsSinceMidnight() : 0;
    for (;;) {
      // The window's place is taken anew at each asking.
      const ScreenPoint at{form.Left(), form.Top() + kPromptOffsetTwips};
      answer = services.AskText(Cp1251("Введите ответ пжлста"), kProgramTitle, "0", at);
      if (!answer.empty()) break;
      // Emptied or cancelled: Yes abandons the drill, No asks the same problem again.
      if (services.ShowMessage(Cp1251("УВЕРЕН????"), MessageStyle::CriticalYesNo, kProgramTitle) ==
          MessageAnswer::Yes) {
        form.SetText(ControlId::Text8, "");
        if (cardBegun) context.card.AbandonCardDrill();
        return;
      }
    }
    form.SetText(ControlId::Text8, "");
    const bool right = AnswerIsRight(answer, form.CorrectAnswer);
    if (cardBegun) {
      float seconds = services.SecondsSinceMidnight() - promptSeconds;
      if (seconds < 0) seconds += 24 * 60 * 60;  // past midnight the clock starts again at 0
      context.card.KeepAnswer(AnsweredProblem{asked, static_cast<int>(i), form.ExpressionText,
                                              form.CorrectAnswer.PlainText(), answer, right,
                                              seconds});
    }
    services.SayNextMessageAs(VerdictInWords(right, form.CorrectAnswer));
    if (right) {
      services.ShowMessage(Cp1251("Правильно !!!"), MessageStyle::Plain);
      ++form.CorrectCount;
    } else {
      services.ShowMessage(WrongAnswerText(form.CorrectAnswer, answer), MessageStyle::Plain);
    }
  }

  const double percent = PercentRight(form.CorrectCount, settings.Problems());
  const float elapsed = services.SecondsSinceMidnight() - startSeconds;
  services.SayNextMessageAs(SummaryInWords(settings.ProblemsAsTyped(), SummarySeconds(elapsed),
                                           SignedNumberText(form.CorrectCount),
                                           SignedNumberText(percent)));
  services.ShowMessage(SummaryText(settings.ProblemsAsTyped(), elapsed, form.CorrectCount, percent),
                       MessageStyle::Plain);
  if (cardBegun)
    context.card.FinishCardDrill(
        DrillRecord{asked, DrillResult{form.CorrectCount, percent, elapsed}});
}

}  // namespace tq
