#pragma once
// The window's layout as data: one row per control with its kind, place and size in twips,
// text at creation, tab number, colours, alignment, border and font. The Form starts from it
// and the desktop builds its widgets from it, so the layout exists once.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tq {

// Every control of the window, in the order of its tab numbers.
enum class ControlId : uint8_t {
  Text2,
  Text3,
  Text4,
  Text5,
  Text6,
  Text7,
  Command1,
  Command2,
  Label1,
  Label2,
  Text1,
  Text8,
  Check2,
  Check3,
  Label3,
  Label4,
  File1,
  Label5,
  Line1,
  Timer1,
};
inline constexpr size_t kControlCount = 20;

enum class ControlKind : uint8_t { TextField, Button, Label, CheckBox, FileList, Line, Timer };
enum class Alignment : uint8_t { Left, Center, Right };
enum class Border : uint8_t { None, Single };

// A colour as the layout gives it: 0x00BBGGRR.
struct Rgb {
  uint8_t red, green, blue;
};
constexpr Rgb RgbOf(uint32_t bgr) {
  return {static_cast<uint8_t>(bgr & 0xFF), static_cast<uint8_t>((bgr >> 8) & 0xFF),
          static_cast<uint8_t>((bgr >> 16) & 0xFF)};
}

// The large bold font of the problem display and the sign-in labels.
struct FontSpec {
  std::string_view family;
  int points;
  int weight;
  bool italic;
  bool underline;
};
inline constexpr FontSpec kLargeBoldFont{"MS Sans Serif", 12, 700, false, false};

struct ControlLayout {
  ControlId id;
  std::string_view name;
  ControlKind kind;
  float left, top, width, height;  // twips in the client area
  std::string_view text;           // UTF-8; the caption of a label, button or check box
  int tabIndex;                    // -1: none (the line and the timer)
  bool enabled;
  bool visible;
  bool multiLine;
  Alignment alignment;
  Border border;
  std::optional<uint32_t> background;  // the face of a button
  std::optional<uint32_t> foreground;
  bool largeBoldFont;
};

extern const std::array<ControlLayout, kControlCount> kLayout;

const ControlLayout& LayoutOf(ControlId id);
std::optional<ControlId> ControlByName(std::string_view name);

// The window.
inline constexpr float kClientWidth = 7470;
inline constexpr float kClientHeight = 3285;
inline constexpr std::string_view kInitialTag = "vusk";
inline constexpr std::string_view kInitialFilePattern = "*.xls";
inline constexpr int kTimerIntervalMs = 10;
// The line Line1 (its row gives where it starts and how long it is) is 5 pixels thick.
inline constexpr int kLineThicknessPixels = 5;

// Whether the control ever takes the keyboard focus (before its enabled flag is asked).
bool IsFocusable(ControlId id);

}  // namespace tq
