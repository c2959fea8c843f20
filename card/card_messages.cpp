/*
 * Builds the pupil's messages from UTF-8 source texts, converting them to Windows-1251 and joining
 * the lines with a lone CR. The fixed texts go through Lines; functions that take a `reason` add
 * it afterwards, unconverted, and may close with one more line. CardBusyReason and InTheWayReason
 * give texts that fit there, already converted.
 */
#include "card/card_messages.h"

#include <initializer_list>
#include <string_view>

#include "runtime/codes.h"

namespace tq {
namespace {

// UTF-8 lines of the source, as one Windows-1251 text with a lone CR between lines.
std::string Lines(std::initializer_list<std::string> utf8Lines) {
  std::string text;
  for (const auto& line : utf8Lines) {
    // The CR goes in front of a line once there is text before it, so a message does not end in
    // one: a and b give a, CR, b.
    if (!text.empty()) text += CharFromCode(13);
    text += Cp1251(line);
  }
  return text;
}

}  // namespace

std::string RefusalEmptyName() { return Lines({"C-c-c-ccпади...", "ну и не надо..."}); }

std::string RefusalTooLongName() { return Lines({"C-c-c-ccпади...", "не больше 12 символов"}); }

std::string RefusalNotLatinName() {
  return Lines({"C-c-c-ccпади...", "имя должно состоять", "только из латинских букв..."});
}

// The names are Latin letters only, so joining them to the UTF-8 lines is safe.
std::string StrangeCardMessage(const std::string& pupilName) {
  return Lines({"Файл, носящий имя " + pupilName + ".xls, странный какой-то...",
                "Возможно, было совершено", "несанкционированное редактирование",
                "этого файла... В любом случае", "мы его удалили и заменили исходным файлом."});
}

std::string NewCardMessage(const std::string& pupilName) {
  return Lines({"Ла-а-а-адно, " + pupilName, "У тебя ещё нет личной карточки,",
                "поэтому, мы заведём новую.", "Все данные будут храниться",
                "В файле " + pupilName + ".xls ", "Его можно открыть программой",
                "Excel или Iexplorer..."});
}

std::string CardNotMadeMessage(const std::string& pupilName, const std::string& reason,
                               bool strangeCardStays) {
  std::string text =
      Lines({"Э-э-э... карточку не удалось записать", "в файл " + pupilName + ".xls."});
  // `reason` must already be Windows-1251, since it is added without conversion. When it is empty
  // its CR is left out too, so no blank line shows.
  if (!reason.empty()) text += CharFromCode(13) + reason;
  if (strangeCardStays) text += CharFromCode(13) + Cp1251("Странный файл оставлен как был.");
  return text;
}

std::string NotRecordedMessage(const std::string& pupilName, const std::string& reason) {
  std::string text =
      Lines({"Э-э-э... результат не удалось записать", "в файл " + pupilName + ".xls."});
  if (!reason.empty()) text += CharFromCode(13) + reason;
  // The closing line has to come after `reason`, so it cannot be part of the Lines call above.
  return text + CharFromCode(13) + Cp1251("Прежние результаты целы.");
}

std::string NotToBeRecordedMessage(const std::string& pupilName, const std::string& reason) {
  std::string text = Lines(
      {"Э-э-э... результат этого занятия", "не удастся записать в файл " + pupilName + ".xls."});
  if (!reason.empty()) text += CharFromCode(13) + reason;
  return text + CharFromCode(13) + Cp1251("Прежние результаты целы.");
}

std::string CardBusyReason() { return Cp1251("Карточку сейчас пишет другая программа."); }

// File names are Latin letters, "_" and "." only.
std::string InTheWayReason(const std::string& fileName) {
  // Converted here, because the messages above add a reason as it stands.
  return Cp1251("В папке мешает посторонний файл " + fileName + ".");
}

}  // namespace tq
