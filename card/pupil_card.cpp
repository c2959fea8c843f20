#include "card/pupil_card.h"

namespace tq {

PupilCard::PupilCard(Form& form, Services& services) : form_(form), services_(services) {}
void PupilCard::CreateCard() {}
bool PupilCard::VerifyCard() { return true; }
void PupilCard::BeginCardDrill() {}
void PupilCard::AbandonCardDrill() {}
void PupilCard::FinishCardDrill(const DrillResult&) {}

}  // namespace tq
