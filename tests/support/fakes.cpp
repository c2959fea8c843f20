/*
 * Plays back answers scripted by a test: a dialog is recorded in `shown`, handed to `onOpen`, and
 * only then answered from the front of its queue, so an unscripted one is on record before the
 * throw. Random draws come from a queue in the same way.
 */
#include "tests/support/fakes.h"

#include <stdexcept>
#include <utility>

namespace tq::test {

MessageAnswer FakeDialogs::ShowMessage(const std::string& text, MessageStyle style,
                                       const std::string& title) {
  ShownDialog d;
  d.text = text;
  d.style = style;
  d.title = title;
  // The spoken words serve one message: the exchange empties the member, so the next message does
  // not inherit them.
  d.spokenAs = std::exchange(nextSpokenAs_, {});
  shown.push_back(d);
  if (onOpen) onOpen(d);
  if (buttons.empty()) throw std::runtime_error("unexpected message: " + Utf8FromCp1251(text));
  const MessageAnswer b = buttons.front();
  buttons.pop_front();
  return b;
}

std::string FakeDialogs::AskText(const std::string& prompt, const std::string& title,
                                 const std::string& defaultText,
                                 std::optional<ScreenPoint> position) {
  ShownDialog d;
  d.isPrompt = true;
  d.text = prompt;
  d.title = title;
  d.defaultText = defaultText;
  d.position = position;
  shown.push_back(d);
  if (onOpen) onOpen(d);
  if (texts.empty()) throw std::runtime_error("unexpected prompt: " + Utf8FromCp1251(prompt));
  const auto t = texts.front();
  texts.pop_front();
  // A queued nullopt becomes an empty string, so callers cannot tell cancelling from an empty
  // entry.
  return t ? *t : std::string();
}

std::vector<std::string> FakeDialogs::MessagesUtf8() const {
  std::vector<std::string> out;
  for (const auto& d : shown)
    if (!d.isPrompt) out.push_back(Utf8FromCp1251(d.text));
  return out;
}

float QueueRandom::NextRandom() {
  ++taken;
  if (draws.empty()) throw std::runtime_error("no draw left");
  const float v = draws.front();
  draws.pop_front();
  return v;
}

}  // namespace tq::test
