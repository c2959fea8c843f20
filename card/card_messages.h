#pragma once
// The texts sign-in and the card show the pupil, each a message of several lines joined by a
// lone CR (code 13), in Windows-1251.

#include <string>

namespace tq {

std::string RefusalEmptyName();
std::string RefusalTooLongName();
std::string RefusalNotLatinName();
// The card's line 2 is wrong: it is replaced by a card without rows.
std::string StrangeCardMessage(const std::string& pupilName);
// The pupil has no card yet: a new one is made.
std::string NewCardMessage(const std::string& pupilName);
// No card could be made: `reason`, when not empty, is a line of its own. After a strange
// card, the message tells that the file was left as it is.
std::string CardNotMadeMessage(const std::string& pupilName, const std::string& reason,
                               bool strangeCardStays);
// A finished drill whose row could not be put on the card; the earlier rows are kept.
// `reason`, when not empty, is a line of its own before the last (see the two below).
std::string NotRecordedMessage(const std::string& pupilName, const std::string& reason = {});
// At the start of a drill: the card cannot be had, so the drill's row will not be recorded;
// `reason` as for NotRecordedMessage.
std::string NotToBeRecordedMessage(const std::string& pupilName, const std::string& reason);
// Reasons a row could not be put on the card that the pupil can do something about.
std::string CardBusyReason();                             // another program has it open
std::string InTheWayReason(const std::string& fileName);  // something not ours at that name

}  // namespace tq
