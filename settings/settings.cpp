#include "settings/settings.h"

#include <array>
#include <string_view>

#include "runtime/codes.h"
#include "runtime/numbers.h"
#include "settings/settings_file.h"

namespace tq {
namespace {

// The six settings in the order the file stores them, with the control whose caption the
// pupil sees beside each (a box is captioned by its own text).
struct SettingControl {
  ControlId id;
  ControlId captionedBy;
  std::string_view caption() const { return LayoutOf(captionedBy).text; }  // UTF-8
};
constexpr std::array<SettingControl, kFieldSettingsCount> kFields = {{
    {ControlId::Text5, ControlId::Text2},
    {ControlId::Text6, ControlId::Text3},
    {ControlId::Text7, ControlId::Text4},
    {ControlId::Text1, ControlId::Label1},
}};
constexpr std::array<SettingControl, kSettingsCount - kFieldSettingsCount> kBoxes = {{
    {ControlId::Check2, ControlId::Check2},
    {ControlId::Check3, ControlId::Check3},
}};

constexpr std::string_view kTooSteep = "Слишком круто";

// Applies a count field's upper limit, then rewrites the field as the plain text of its value.
void ApplyUpperLimit(Context& context, ControlId field, double limit, const char* limitText) {
  Form& form = context.form;
  if (ParseNumber(form.Text(field)) > limit) {
    context.services.ShowMessage(Cp1251(kTooSteep), MessageStyle::Plain);
    form.SetText(field, limitText);
  }
  form.SetText(field, PlainNumberText(ParseNumber(form.Text(field))));
}

void TellUnfitField(Context& context, std::string_view caption) {
  const std::string text =
      Cp1251("Настройки не сохранены: число в поле \"") + Cp1251(caption) +
      Cp1251("\" не помещается в файл настроек.\rМожно от -100 до 155, кроме -90 и -87.");
  context.services.ShowMessage(text, MessageStyle::Critical, kProgramTitle);
}

void TellUnfitBox(Context& context, std::string_view caption) {
  const std::string text = Cp1251("Настройки не сохранены: флажок \"") + Cp1251(caption) +
                           Cp1251("\" в недопустимом положении.");
  context.services.ShowMessage(text, MessageStyle::Critical, kProgramTitle);
}

std::string_view ReasonOf(FileError error) {
  switch (error) {
    case FileError::ReadOnly:
    case FileError::PermissionDenied: return "В эту папку нельзя записывать.";
    case FileError::NoSpace: return "На диске нет места.";
    case FileError::Busy: return "Файл настроек сейчас пишет другая программа.";
    default: return "Диск не принял запись.";
  }
}

void TellSaveOutcome(Context& context, const SaveOutcome& outcome) {
  std::string text;
  switch (outcome.result) {
    case SaveResult::Saved: return;
    case SaveResult::NotSaved:
      text = Cp1251("Настройки не сохранены.\r");
      if (outcome.error == FileError::InTheWay && outcome.inTheWay)
        text += Cp1251("В папке мешает посторонний файл ") + outcome.inTheWay + ".";
      else
        text += Cp1251(ReasonOf(outcome.error));
      break;
    case SaveResult::NotConfirmed:
      text = Cp1251(
          "Настройки записаны, но диск не подтвердил запись.\rПроверьте диск и сохраните ещё "
          "раз.");
      break;
  }
  context.services.ShowMessage(text, MessageStyle::Critical, kProgramTitle);
}

}  // namespace

void Form_Load(Context& context) {
  Form& form = context.form;
  form.SignedIn = 0;
  RecoverSettingsFile(context.services.Files().Fs());

  form.SetFilePattern(kSettingsFileName);
  if (context.services.CountMatchingFiles(form.FilePattern()) == 0) return;

  TextFiles& files = context.services.Files();
  if (files.OpenForReading(kSettingsFileName, kSettingsSlot) != FileError::None) return;
  files.LimitReading(kSettingsSlot, kLongestSettingsFile);
  const std::optional<std::string> line1 = files.ReadLine(kSettingsSlot);
  const std::optional<std::string> line2 = line1 ? files.ReadLine(kSettingsSlot) : std::nullopt;
  files.CloseFile(kSettingsSlot);

  // What the file does not hold keeps its layout value: a short line 1 sets only the settings
  // it has, a box byte other than 100 to 102 leaves the box clear, no line 2 leaves the tag.
  const std::string bytes = line1.value_or("");
  for (size_t i = 0; i < kSettingsCount && i < bytes.size(); ++i) {
    const int code = CodeOfChar(std::string_view(bytes).substr(i, 1));
    if (i < kFields.size()) {
      form.SetText(kFields[i].id,
                   PlainNumberText(static_cast<int16_t>(code - kSettingsByteOffset)));
    } else if (const auto value = BoxValueOf(code)) {
      form.SetValue(kBoxes[i - kFields.size()].id, *value);
    }
  }
  if (line2) form.SetTag(*line2);
}

void Command1_Click(Context& context) {
  const Form& form = context.form;
  // Every value must load back as the pupil sees it; one that cannot refuses the whole save
  // before any file is touched.
  std::string line1;
  for (const auto& field : kFields) {
    const auto byte = FieldByte(ParseNumber(form.Text(field.id)));
    if (!byte) return TellUnfitField(context, field.caption());
    line1.push_back(static_cast<char>(*byte));
  }
  for (const auto& box : kBoxes) {
    const auto byte = BoxByte(form.Value(box.id));
    if (!byte) return TellUnfitBox(context, box.caption());
    line1.push_back(static_cast<char>(*byte));
  }
  const std::string line2 = form.IsSignedIn() ? form.PupilName : std::string(kNobodyName);
  TellSaveOutcome(context, WriteSettingsFile(context.services.Files(), line1, line2));
}

void Text5_LostFocus(Context& context) { ApplyUpperLimit(context, ControlId::Text5, 4, "4"); }
void Text6_LostFocus(Context& context) { ApplyUpperLimit(context, ControlId::Text6, 10, "10"); }
void Text7_LostFocus(Context& context) { ApplyUpperLimit(context, ControlId::Text7, 40, "40"); }

}  // namespace tq
