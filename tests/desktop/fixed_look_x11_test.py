#!/usr/bin/python3
"""fixed_look_x11_test.py TALLYQUIN CONTROL_PLACES OUT_DIR: the real program's look under the
desktop themes a school may run, on a real X server under a window manager (openbox, on an
Xvfb of its own): Qt's gtk3 platform theme with GTK's dark Adwaita, and the Adwaita-Dark and Adwaita
styles. Under each, the main window must be the same, pixel for pixel, as under no theme (at
start, and with a problem typed into the display), and in its dialogs (the sign-in prompt, the
refusal of an empty name, the answer prompt and the question whether to stop the drill) every
text must stand at 4.5:1 or more against its ground; text selected in the window keeps its
colour while a prompt stands in front of it (the window inactive).
The main window without a theme must show the count fields' digits and the captions whole.
One Xvfb serves every look; each look starts the program once for all its checks, and the
pictures are taken as soon as what they must show is on the screen.
Pictures of each look (the client area, grabbed from the screen) go to OUT_DIR. Windows,
dialogs and their parts are found and pressed through at-spi, hence Debian's python3-pyatspi
and /usr/bin/python3. Exit 77 when a theme, xdotool or ImageMagick is not installed."""

import glob
import os
import re
import subprocess
import sys
import tempfile
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import rig  # noqa: E402
from atspi_tree import descendants, find, top_level  # noqa: E402
from keeper_x11_test import read_places  # noqa: E402

checks = rig.Checks()
check = checks.check

LOOKS = [
    # name, environment, the Qt plugin it needs
    ("default", {}, None),
    ("gtk3 dark", {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"},
     "platformthemes/libqgtk3.so"),
    ("Adwaita-Dark", {"QT_STYLE_OVERRIDE": "Adwaita-Dark"}, "styles/*adwaita*.so"),
    ("Adwaita", {"QT_STYLE_OVERRIDE": "Adwaita"}, "styles/*adwaita*.so"),
]
WINDOW_SIZE = (498, 219)
# The text cursor blinks in the focused field, so a window shows one of two pictures: it turns
# every half second (Qt's default; GTK's every 0.6 s). Grabs over GRAB_SPAN, GRAB_STEP apart,
# see each phase more than once; under a look, grabs stop once both pictures without a theme
# have been seen again.
GRAB_SPAN, GRAB_STEP = 1.3, 0.05
# A dialog's field has a blinking text cursor too: its pictures are taken until the field has
# shown both phases, for at most this long.
DIALOG_SPAN = 1.3
LEAST_CONTRAST = 4.5
PROBLEM = " 6*4- 4*1+ 2/4="


class Image:
    """An RGB picture of a part of the screen."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @staticmethod
    def grab(x, y, width, height):
        ppm = subprocess.run(["import", "-silent", "-window", "root", "-crop",
                              f"{width}x{height}+{x}+{y}", "-depth", "8", "ppm:-"],
                             capture_output=True, check=True).stdout
        return Image.parse(ppm)

    @staticmethod
    def parse(ppm):
        head = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
        width, height = int(head.group(1)), int(head.group(2))
        return Image(width, height, ppm[head.end():head.end() + width * height * 3])

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def differing(self, other):
        if (self.width, self.height) != (other.width, other.height):
            return self.width * self.height
        if self.data == other.data:
            return 0
        return sum(self.data[i:i + 3] != other.data[i:i + 3]
                   for i in range(0, len(self.data), 3))

    def save(self, path):
        header = f"P6\n{self.width} {self.height}\n255\n".encode()
        subprocess.run(["convert", "ppm:-", path], input=header + self.data, check=True)


def luminance(rgb):
    def channel(v):
        c = v / 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(v) for v in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def pixels_of(image, rect):
    x0, y0, w, h = rect
    return {(x, y): image.pixel(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w)}


def commonest(pixels):
    counts = {}
    for p in pixels.values():
        counts[p] = counts.get(p, 0) + 1
    return max(counts, key=counts.get), counts


def ink(image, rect):
    """How many pixels of `rect` differ from its commonest colour, its ground."""
    pixels = pixels_of(image, rect)
    ground, counts = commonest(pixels)
    return len(pixels) - counts[ground]


def text_contrast(image, rect):
    """The contrast of the text in `rect` of `image` against its ground: the commonest colour is
    the ground and the colour furthest from it the text. A block of another solid colour (a
    selection) is a ground of its own, and the text on it is measured against it. None when
    the part shows nothing but its ground."""
    pixels = pixels_of(image, rect)
    ground, counts = commonest(pixels)
    ratios = []
    others = [c for c in counts if c != ground and contrast(c, ground) >= 1.5]
    if others:
        second = max(others, key=counts.get)
        spots = [xy for xy, p in pixels.items() if p == second]
        left, right = min(x for x, _ in spots), max(x for x, _ in spots)
        top, bottom = min(y for _, y in spots), max(y for _, y in spots)
        area = (right - left + 1) * (bottom - top + 1)
        if area >= 40 and len(spots) >= area // 2:
            block = {xy: p for xy, p in pixels.items()
                     if left <= xy[0] <= right and top <= xy[1] <= bottom}
            ratios.append(max(contrast(p, second) for p in block.values()))
            pixels = {xy: p for xy, p in pixels.items() if xy not in block}
    if any(p != ground for p in pixels.values()):
        ratios.append(max(contrast(p, ground) for p in pixels.values()))
    return min(ratios) if ratios else None


def ink_box(image, rect):
    """Where the text inside a field's frame (two pixels) stands, as left, top, right and
    bottom margins to the frame; None when the field shows nothing."""
    x, y, w, h = rect
    left, top, right, bottom = x + 2, y + 2, x + w - 3, y + h - 3
    ground = image.pixel(left + 1, (top + bottom) // 2)
    ink = [(px, py) for py in range(top, bottom + 1) for px in range(left, right + 1)
           if contrast(image.pixel(px, py), ground) >= 1.5]
    if not ink:
        return None
    return (min(p[0] for p in ink) - left, min(p[1] for p in ink) - top,
            right - max(p[0] for p in ink), bottom - max(p[1] for p in ink))


def check_whole_texts(pictures, places):
    """In every picture, the count fields' digits whole, not cut to slivers by a style's wider
    margins, and the longest caption whole: it fills its field as the layout was made, from
    near the left of the frame to short of its right."""
    for control, digits in (("Text5", 1), ("Text6", 1), ("Text7", 2)):
        _, _, w, h = places[control]
        sizes = set()
        for picture in pictures:
            margins = ink_box(picture, places[control])
            sizes.add(margins and (w - 4 - margins[0] - margins[2],
                                   h - 4 - margins[1] - margins[3]))
        check(all(size and size[0] >= 4 * digits and size[1] >= 7 for size in sizes),
              f"{control} shows its {digits} digit(s) whole (ink {sorted(sizes, key=str)})")
    margins = {ink_box(picture, places["Text4"]) for picture in pictures}
    check(all(m and m[0] <= 4 and m[2] >= 2 for m in margins),
          f"Text4 shows its caption whole (margins to the frame {sorted(margins, key=str)})")


class Program(rig.Tallyquin):
    """The real tallyquin in a folder of its own, under one look: the clean environment of the
    display with the look's variables alone."""

    def __init__(self, display, binary, look_env):
        self.errors = tempfile.TemporaryFile()
        super().__init__(binary, env=dict(display.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                                          **look_env), prefix="tq-look-", stderr=self.errors)
        # Under the gtk3 theme GTK joins the bus too, as a second application of the process.
        self.app, self.frame = rig.wait_for("the window Tallyquin",
                                            lambda: self.window_frame(), timeout=15)
        self.window = rig.wait_for(
            "the window at its size",
            lambda: self.place(self.frame) if self.place(self.frame)[2:] == WINDOW_SIZE else None,
            timeout=15)
        # Active (the window manager has given it the focus), so that its pictures show the
        # focused field's cursor.
        rig.wait_for("the window active", lambda: self.active(self.frame), timeout=15)

    def painted(self, places):
        """Waits for the window's first paint: the caption of Text4 shows, and a moment more
        for the paint that follows its activation."""
        x, y, _, _ = self.window
        cx, cy, cw, ch = places["Text4"]
        rig.wait_for("the window painted", lambda: ink(Image.grab(x + cx, y + cy, cw, ch),
                                                        (0, 0, cw, ch)), timeout=10)
        time.sleep(0.1)

    @staticmethod
    def active(acc):
        return acc.getState().contains(pyatspi.STATE_ACTIVE)

    def window_frame(self):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == self.pid:
                frame = top_level(app, "frame", "Tallyquin")
                if frame is not None:
                    return app, frame
        return None

    @staticmethod
    def place(acc):
        return tuple(acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS))

    def grabs(self, default=None):
        """Pictures of the window over GRAB_SPAN; given the pictures without a theme, only until
        each of them has been seen again."""
        wanted = {p.data for p in default} if default else None
        pictures, start = [], time.monotonic()
        while True:
            pictures.append(Image.grab(*self.window))
            if wanted is not None:
                wanted.discard(pictures[-1].data)
                if not wanted:
                    return pictures
            if time.monotonic() - start >= GRAB_SPAN:
                return pictures
            time.sleep(GRAB_STEP)

    def type_into_display(self, places):
        """A problem typed into the display, as the pupil may, to see its text on the orange;
        the pointer is then taken off the window."""
        x, y, _, _ = self.window
        cx, cy, cw, ch = places["Text8"]
        subprocess.run(["xdotool", "mousemove", str(x + cx + cw // 2), str(y + cy + ch // 2),
                        "click", "1"], check=True)
        subprocess.run(["xdotool", "type", "--delay", "20", PROBLEM], check=True)
        subprocess.run(["xdotool", "mousemove", "1000", "700"], check=True)
        display = rig.wait_for("the display", lambda: find(self.frame, "text", "Пример"))
        rig.wait_for("the problem in the display", lambda: self.text(display) == PROBLEM)
        time.sleep(0.1)  # its paint

    @staticmethod
    def text(acc):
        text = acc.queryText()
        return text.getText(0, text.characterCount)

    def select_display(self, places):
        """Selects the whole of the display's text, as ctrl+a does; the pixels of the display
        that the selection changed and their commonest colour, the selection's."""
        x, y, _, _ = self.window
        cx, cy, cw, ch = places["Text8"]
        before = Image.grab(x + cx, y + cy, cw, ch)
        subprocess.run(["xdotool", "key", "ctrl+a"], check=True)

        def changed():
            after = Image.grab(x + cx, y + cy, cw, ch)
            spots = {(px, py): after.pixel(px, py) for py in range(ch) for px in range(cw)
                     if after.pixel(px, py) != before.pixel(px, py)}
            # More than a cursor's worth: a block behind the text.
            return spots if len(spots) >= cw * ch // 20 else None
        spots = rig.wait_for("the display's text selected", changed, timeout=5)
        return set(spots), commonest(spots)[0]

    def colour_of(self, places, spots):
        """The commonest colour of these pixels of the display now."""
        x, y, _, _ = self.window
        cx, cy, cw, ch = places["Text8"]
        picture = Image.grab(x + cx, y + cy, cw, ch)
        return commonest({xy: picture.pixel(*xy) for xy in spots})[0]

    def press(self, root, role, name):
        acc = rig.wait_for(f"the {role} {name!r}", lambda: find(root, role, name), timeout=15)
        action = acc.queryAction()
        for i in range(action.nActions):
            if action.getName(i) == "Press":
                action.doAction(i)
                return
        raise rig.Failure(f"the {role} {name!r} offers no Press")

    def dialog(self, role):
        return rig.wait_for(f"a dialog ({role})", lambda: top_level(self.app, role), timeout=15)

    def gone(self, acc):
        rig.wait_for("the dialog to close",
                     lambda: not any(a == acc for a in (top_level(self.app, "dialog"),
                                                    top_level(self.app, "alert"))), timeout=10)

    def stderr(self):
        self.errors.seek(0)
        return self.errors.read().decode(errors="replace")

    def close(self):
        self.stop()


def dialog_parts(program, dialog):
    """The dialog's place and its named labels, buttons and fields, each with its rectangle in
    the dialog (inside the frame of a button or a field)."""
    x, y, w, h = program.place(dialog)
    parts = []
    for acc in descendants(dialog):
        role = acc.getRoleName()
        if role not in ("label", "push button", "text") or not acc.name:
            continue
        ax, ay, aw, ah = program.place(acc)
        inset = 0 if role == "label" else 3  # inside a button's or a field's frame
        parts.append((acc, role, (ax - x + inset, ay - y + inset, aw - 2 * inset, ah - 2 * inset)))
    return (x, y, w, h), parts


def dialog_pictures(program, dialog):
    """The dialog's place, its parts and its pictures: from its first paint where it stands
    (its place the same before and after the grab, a text shown in a label or a button), until
    each field has shown both phases of its cursor, for at most DIALOG_SPAN."""
    def painted():
        place, parts = dialog_parts(program, dialog)
        picture = Image.grab(*place)
        if dialog_parts(program, dialog)[0] != place:
            return None
        inside = [rect for _, role, rect in parts if role != "text" and min(rect) >= 0
                  and rect[0] + rect[2] <= place[2] and rect[1] + rect[3] <= place[3]]
        return any(ink(picture, rect) for rect in inside) and (place, parts, picture)
    place, parts, first = rig.wait_for("the dialog painted", painted, timeout=10)
    fields = [rect for _, role, rect in parts if role == "text" and min(rect) >= 0]
    pictures, start = [first], time.monotonic()
    while any(len({ink(p, rect) for p in pictures}) < 2 for rect in fields) and \
            time.monotonic() - start < DIALOG_SPAN:
        time.sleep(GRAB_STEP)
        pictures.append(Image.grab(*place))
    return place, parts, pictures


def check_dialog(program, dialog, what, look, out):
    """Every named text of the dialog, its buttons' captions and its field's text at 4.5:1."""
    (x, y, w, h), parts, pictures = dialog_pictures(program, dialog)
    pictures[0].save(os.path.join(out, f"{look} - {what}.png".replace(" ", "_")))
    measured = 0
    for acc, role, rect in parts:
        if min(rect) < 0 or rect[0] + rect[2] > w or rect[1] + rect[3] > h:
            check(False, f"{look}, {what}: the {role} {acc.name!r} lies inside the dialog")
            continue
        # A field's text cursor blinks, and is no text: the picture without it has less ink.
        picture = min(pictures, key=lambda p: ink(p, rect))
        ratio = text_contrast(picture, rect)
        if ratio is None and role == "text":
            continue  # an empty field
        measured += 1
        check(ratio is not None and ratio >= LEAST_CONTRAST,
              f"{look}, {what}: the {role} {acc.name!r} reads at {ratio or 0:.1f}:1")
    check(measured >= 2, f"{look}, {what}: {measured} texts measured")


def check_window(pictures, default, look, state, places, out):
    """The window under a look against the window without a theme in the same state; without
    a theme, that it shows its texts whole."""
    if default is None:
        shown = {p.data for p in pictures}
        check(len(shown) <= 2, f"the window {state} without a theme shows {len(shown)} "
                               "pictures (at most two: the text cursor on and off)")
        check_whole_texts(pictures, places)
        return
    # Each picture must be one of the pictures without a theme, in either phase of the cursor.
    shown = {d.data for d in default}
    differing = [0 if p.data in shown else min(p.differing(d) for d in default)
                 for p in pictures]
    check(max(differing) == 0, f"under {look} the window {state} is the same as without a "
                               f"theme ({max(differing)} pixels differ)")
    for i, (picture, count) in enumerate(zip(pictures, differing)):
        if count:
            name = f"{look} {state} differing {i}.png"
            picture.save(os.path.join(out, name.replace(" ", "_")))


def check_dialogs(program, look, places, out):
    """The two ways to two dialogs each: a prompt, and the message its Cancel brings. Before
    the first, the display's text is selected: behind the prompt, in the inactive window, the
    selection keeps the fixed look's colour."""
    ways = [
        # what opens the prompt, the prompt, the message, the button that closes the message
        (("label", "Инкогнито"), "sign-in prompt", "refusal of an empty name", "OK"),
        (("push button", "Начало"), "answer prompt", "question whether to stop", "Да"),
    ]
    for opener, prompt_what, message_what, close in ways:
        selection = program.select_display(places) if opener[1] == "Инкогнито" else None
        program.press(program.frame, *opener)
        prompt = program.dialog("dialog")
        check_dialog(program, prompt, prompt_what, look, out)
        if selection:
            spots, active_colour = selection
            check(not program.active(program.frame),
                  f"{look}: the window is inactive behind the {prompt_what}")
            behind = program.colour_of(places, spots)
            check(behind == active_colour,
                  f"{look}: behind the {prompt_what} the display's selection keeps its colour "
                  f"in the active window, #{bytes(active_colour).hex()} "
                  f"(#{bytes(behind).hex()} behind)")
        program.press(prompt, "push button", "Отмена")
        message = program.dialog("alert")
        check_dialog(program, message, message_what, look, out)
        program.press(message, "push button", close)
        program.gone(message)


def main():
    binary = os.path.realpath(sys.argv[1])
    places = read_places(sys.argv[2])
    out = sys.argv[3]
    os.makedirs(out, exist_ok=True)
    for old in glob.glob(os.path.join(out, "*.png")):  # no picture of an earlier run misleads
        os.remove(old)
    rig.need("xdotool", "import", "convert")
    for look, _, plugin in LOOKS:
        if plugin and not glob.glob(f"/usr/lib/*/qt6/plugins/{plugin}"):
            raise rig.Skip(f"the look {look} is not installed (no Qt plugin {plugin})")
    # xdotool, ImageMagick and at-spi find the display and the bus in the test's environment.
    display = rig.Xvfb((1280, 800), wm="openbox", bus=True)
    display.enter()
    try:
        return check_looks(display, binary, places, out)
    finally:
        display.close()


def check_looks(display, binary, places, out):
    pyatspi.Registry.getDesktop(0)  # the registry first, so that the program finds the bus
    defaults = {}
    for look, env, _ in LOOKS:
        program = Program(display, binary, env)
        try:
            program.painted(places)
            for state, change in (("at start", None),
                                  ("with a problem typed into the display",
                                   lambda: program.type_into_display(places))):
                if change:
                    change()
                pictures = program.grabs(defaults.get(state))
                name = f"{look} {state}.png"
                pictures[0].save(os.path.join(out, name.replace(" ", "_")))
                check_window(pictures, defaults.get(state), look, state, places, out)
                defaults.setdefault(state, pictures)
            check_dialogs(program, look, places, out)
        finally:
            program.close()
        errors = program.stderr()
        check("invalid style" not in errors and "Could not" not in errors,
              f"under {look} Qt loaded what the look asks for")
    return checks.status()


if __name__ == "__main__":
    rig.main(main)
