#pragma once
// The pupil's results card NAME.xls: its format and the five operations on it. The three drill
// operations are the card hooks the drill run calls while a pupil is signed in.

#include "window/card_hooks.h"
#include "window/form.h"
#include "runtime/services.h"

namespace tq {

class PupilCard final : public CardOperations {
 public:
  PupilCard(Form& form, Services& services);

  void CreateCard() override;
  bool VerifyCard() override;
  void BeginCardDrill() override;
  void AbandonCardDrill() override;
  void FinishCardDrill(const DrillResult& result) override;

 private:
  Form& form_;
  Services& services_;
};

}  // namespace tq
