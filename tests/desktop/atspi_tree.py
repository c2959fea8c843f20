#!/usr/bin/python3
"""atspi_tree.py TALLYQUIN: reads the accessible tree of the real program through at-spi, as a
screen reader does, and checks the names, roles, descriptions and actions a pupil hears: the
window, every control, the name prompt opened by the labels' press action, and the answer
prompt with the problem it asks. Runs on an Xvfb with a session bus of its own; needs Debian's
python3-pyatspi, hence /usr/bin/python3. Ends the program it started."""

import os
import re
import shutil
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import rig  # noqa: E402

checks = rig.Checks()
check = checks.check


def children(acc):
    # A dialog that is closing may vanish while it is being read: then it has no children.
    try:
        return [acc.getChildAtIndex(i) for i in range(acc.childCount)]
    except GLib.GError:
        return []


def descendants(acc):
    for child in children(acc):
        if child is None:
            continue
        yield child
        yield from descendants(child)


def actions(acc):
    try:
        action = acc.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def press(acc, name="Press"):
    action = acc.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == name:
            action.doAction(i)
            return
    raise AssertionError(f"{acc.name!r} has no action {name}")


def text_of(acc):
    text = acc.queryText()
    return text.getText(0, text.characterCount)


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def is_a(acc, role, name):
    try:
        return acc.getRoleName() == role and (name is None or acc.name == name)
    except GLib.GError:  # gone meanwhile
        return False


def top_level(app, role, name=None, dialog=False):
    """The app's top-level window of that role (and name); with `dialog`, one other than the
    main window Tallyquin."""
    for acc in children(app):
        if acc is not None and is_a(acc, role, name) and not (dialog and acc.name == "Tallyquin"):
            return acc
    return None




def find(root, role, name=None):
    for acc in descendants(root):
        if is_a(acc, role, name):
            return acc
    return None


# Russian number words, written here apart from the program's own, to check what it says.
ONES = "ноль один два три четыре пять шесть семь восемь девять".split()
TEENS = ("десять одиннадцать двенадцать тринадцать четырнадцать пятнадцать шестнадцать "
         "семнадцать восемнадцать девятнадцать").split()
TENS = ["", ""] + "двадцать тридцать сорок пятьдесят шестьдесят семьдесят восемьдесят девяносто".split()
HUNDREDS = [""] + "сто двести триста четыреста пятьсот шестьсот семьсот восемьсот девятьсот".split()


def below_thousand(n, feminine=False):
    words = [HUNDREDS[n // 100]]
    if 10 <= n % 100 < 20:
        return words + [TEENS[n % 100 - 10]]
    ones = n % 10
    words.append(TENS[n % 100 // 10])
    if ones:
        words.append({1: "одна", 2: "две"}.get(ones, ONES[ones]) if feminine else ONES[ones])
    return words


def whole_words(n):
    if n == 0:
        return ["ноль"]
    words = []
    for scale, forms in ((10**6, ("миллион", "миллиона", "миллионов")),
                         (10**3, ("тысяча", "тысячи", "тысяч"))):
        count, n = divmod(n, scale)
        if count:
            form = 2 if 10 < count % 100 < 20 or count % 10 not in (1, 2, 3, 4) else \
                (0 if count % 10 == 1 else 1)
            words += below_thousand(count, scale == 1000) + [forms[form]]
    return words + (below_thousand(n) if n else [])


def number_words(text):
    text = text.strip()
    words = ["минус"] if text.startswith("-") else []
    whole, _, fraction = text.lstrip("-").partition(".")
    words += whole_words(int(whole or "0"))
    if fraction:
        zeros = len(fraction) - len(fraction.lstrip("0"))
        words += ["запятая"] + ["ноль"] * zeros + whole_words(int(fraction))
    return " ".join(w for w in words if w)


def form_of(n, forms):
    """The noun's form after the whole number n: after 1, after 2 to 4, or else."""
    if 10 < n % 100 < 20 or n % 10 not in (1, 2, 3, 4):
        return forms[2]
    return forms[0] if n % 10 == 1 else forms[1]


def counted_words(text, forms, feminine=False, accusative=False):
    """A number text of the summary with its noun: a whole number takes the noun's form, tenths
    read as "целых" and "десятых" with the noun's singular genitive (forms[1])."""
    text = text.strip()
    words = ["минус"] if text.startswith("-") else []
    whole, _, tenths = text.lstrip("-").partition(".")
    n = int(whole or "0")

    def said(n, feminine):
        ws = [w for w in whole_words(n) if w]
        last = ws[-1]
        if feminine and n % 100 not in (11, 12) and last in ("один", "два"):
            ws[-1] = {"один": "одну" if accusative else "одна", "два": "две"}[last]
        return ws

    if not tenths:
        return " ".join(words + said(n, feminine) + [form_of(n, forms)])
    t = int(tenths)
    one = "одну целую" if accusative else "одна целая"
    words += said(n, True)[:-1] + [one] if n % 10 == 1 and n % 100 != 11 else said(n, True) + ["целых"]
    if t == 1:
        words += ["одну десятую" if accusative else "одна десятая"]
    else:
        words += said(t, True) + ["десятых"]
    return " ".join(words + [forms[1]])


def summary_words(count, seconds, right, percent):
    return (f"Вы решили {counted_words(count, ('пример', 'примера', 'примеров'), accusative=True)}"
            f" за {counted_words(seconds, ('секунду', 'секунды', 'секунд'), True, True)}."
            f" Правильно решено {number_words(right)},"
            f" {counted_words(percent, ('процент', 'процента', 'процентов'))}")


def texts_of(root):
    """Every name and description of a window and its parts."""
    return [t for acc in [root] + list(descendants(root)) for t in (acc.name, acc.description)]


def problem_words(problem):
    signs = {"- ": "минус", "+ ": "плюс", "*": "умножить на", "/": "разделить на", "=": "равно"}
    words = []
    for sign in re.findall(r"\d+|- |\+ |\*|/|=", problem):
        words.append(signs.get(sign) or number_words(sign))
    return " ".join(words)


def problem_value(problem):
    """The value the program judges against, exactly, written with every digit: products
    exact, each quotient cut (not rounded) to 2 places, the terms summed exactly."""
    hundredths = 0
    for sign, a, op, b in re.findall(r"(- |\+ )?(\d+)([*/])(\d+)", problem):
        a, b = int(a), int(b)
        term = a * b * 100 if op == "*" else a * 100 // b
        hundredths += -term if sign == "- " else term
    whole, cents = divmod(abs(hundredths), 100)
    text = ("-" if hundredths < 0 else "") + str(whole)
    return text + ("." + ("%02d" % cents).rstrip("0") if cents else "")


def speaks_in_words(program, env):
    """A drill with minus, division and quotients cut to 2 places: the display, the prompt's
    problem line and every verdict are described in words, until a problem with both signs and
    a verdict with a decimal have been heard."""
    work = tempfile.mkdtemp(prefix="tq-atspi-words-")
    # Settings: 2 digits, 4 pairs, 10 problems, 2 places, minus and division ticked.
    with open(os.path.join(work, "zolv.cfg"), "wb") as f:
        f.write(bytes([102, 104, 110, 102, 101, 101]) + b"\r\nvusk\r\n")
    process = rig.Tallyquin(program, env=env, folder=work, stdout=None, stderr=None)
    try:
        app = rig.wait_for("the program on the accessibility bus",
                           lambda: application(process.pid), timeout=15)
        frame = rig.wait_for("the window",
                             lambda: top_level(app, "frame", "Tallyquin"), timeout=15)
        display = find(frame, "text", "Пример")
        press(find(frame, "push button", "Начало"))
        heard_signs = heard_decimal = False
        for _ in range(10):
            prompt = rig.wait_for("the answer prompt",
                                  lambda: top_level(app, "dialog", "Tallyquin"), timeout=15)
            problem = text_of(display)
            words = problem_words(problem)
            check(display.description == words,
                  f"the display says {problem!r} in words ({display.description!r})")
            check(find(prompt, "label", words) is not None,
                  f"the prompt shows {problem!r} on a line named by its words")
            said = [t for t in texts_of(prompt) if words in t]
            check(len(said) == 1, f"the prompt says the problem in one text only ({len(said)})")
            heard_signs = heard_signs or ("- " in problem and "/" in problem)
            press(find(prompt, "push button", "OK"))  # the default 0, wrong: no term is 0
            value = problem_value(problem)
            expected = "Неверно, правильный ответ " + number_words(value)
            # Heard as its words alone: no alert announced with its title "zolv".
            verdict = rig.wait_for("the verdict", lambda: top_level(app, "frame", expected),
                                   timeout=15)
            check(verdict.description == expected,
                  f"the verdict on {problem!r} is described in words ({verdict.description!r})")
            check(top_level(app, "alert") is None, "the verdict is no alert")
            check(find(verdict, "label", expected) is not None,
                  "the verdict's text is read in words")
            heard_decimal = heard_decimal or "." in value
            press(find(verdict, "push button", "OK"))
            rig.wait_for("the verdict closing", lambda: not top_level(app, "frame", expected),
                         timeout=10)
            if heard_signs and heard_decimal:
                break
        check(heard_signs and heard_decimal,
              "a problem with minus and division and a verdict with a decimal were heard")
    finally:
        process.stop()
        shutil.rmtree(work, ignore_errors=True)


def summary_in_words(program, env):
    """Drills of one problem until one takes a time with tenths: its summary is named and
    described in words, with no digit and no bracket."""
    work = tempfile.mkdtemp(prefix="tq-atspi-summary-")
    with open(os.path.join(work, "zolv.cfg"), "wb") as f:  # 1 digit, 1 pair, 1 problem
        f.write(bytes([101, 101, 101, 100, 100, 100]) + b"\r\nvusk\r\n")
    process = rig.Tallyquin(program, env=env, folder=work, stdout=None, stderr=None)
    try:
        app = rig.wait_for("the program on the accessibility bus",
                           lambda: application(process.pid), timeout=15)
        frame = rig.wait_for("the window",
                             lambda: top_level(app, "frame", "Tallyquin"), timeout=15)
        for _ in range(5):
            press(find(frame, "push button", "Начало"))
            prompt = rig.wait_for("the answer prompt",
                                  lambda: top_level(app, "dialog", "Tallyquin"), timeout=15)
            time.sleep(0.35)  # some tenths of a second
            press(find(prompt, "push button", "OK"))
            verdict = rig.wait_for("the verdict", lambda: top_level(app, "frame", None, True),
                                   timeout=15)
            press(find(verdict, "push button", "OK"))
            summary = rig.wait_for(
                "the summary", lambda: (lambda w: w if w and w.name.startswith("Вы решили") else
                                        None)(top_level(app, "frame", None, True)), timeout=15)
            name, description = summary.name, summary.description
            press(find(summary, "push button", "OK"))
            rig.wait_for("the summary closing", lambda: top_level(app, "frame", None, True) is None,
                         timeout=10)
            # One problem, answered 0 (never right: every operand is 1 to 9), in some tenths of
            # a second under a minute; a whole second is tried again.
            said = {summary_words("1", f"{tenths / 10:g}", "0", "0"): tenths
                    for tenths in range(1, 600)}
            if said.get(name, 0) % 10 == 0:
                continue
            check(description == name, f"the summary is said in words ({name!r})")
            check(not re.search(r"[0-9()%]", name + description),
                  "the summary's words hold no digit, bracket or percent sign")
            return
        check(False, "a drill with a time in tenths of a second was summed up")
    finally:
        process.stop()
        shutil.rmtree(work, ignore_errors=True)


def first_field_read_at_start(field):
    """The field focused at start, as a screen reader presents it: the line at the caret is the
    field's value, and its text attributes run over that text. A reader splits the line by
    those runs; with an empty run at each offset it presents the field with no value."""
    check(field is not None, "the first field is there")
    if field is None:
        return
    rig.wait_for("the first field focused at start",
                 lambda: field.getState().contains(pyatspi.STATE_FOCUSED), timeout=10)
    text = field.queryText()
    value = text_of(field)
    check(value != "", f"the first field holds a value ({value!r})")
    caret = text.caretOffset
    line = text.getTextAtOffset(caret, pyatspi.TEXT_BOUNDARY_LINE_START)
    check(line[0] == value, f"the line at the caret ({caret}) is the value ({line!r})")
    runs, offset = [], 0
    while offset < len(value):
        _, start, end = text.getAttributeRun(offset, False)
        runs.append((start, end))
        offset = max(end, offset + 1)
    check(runs == [(0, len(value))],
          f"one run of attributes covers the value {value!r} ({runs})")
    selected = [text.getSelection(i) for i in range(text.getNSelections())]
    check(selected == [(0, len(value))], f"the value is selected, typing replaces it ({selected})")


def listen(*kinds):
    """The events of those kinds, as (kind, source's name, detail1) in the order told, and a
    function that stops listening. They come in as the main loop runs."""
    heard = []

    def note(event):
        try:
            heard.append((event.type, event.source.name, event.detail1))
        except GLib.GError:  # gone meanwhile
            pass
    pyatspi.Registry.registerEventListener(note, *kinds)
    return heard, lambda: pyatspi.Registry.deregisterEventListener(note, *kinds)


def selection_told_after_focus(listening, name, seconds=1.0):
    """A field that selects its text as it opens is told focused before any change of its
    selection: a reader says a selection told earlier, and says it again with the focus."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)
    heard, stop = listening
    stop()
    told = [(kind, detail) for kind, source, detail in heard if source == name]
    focused = ("object:state-changed:focused", 1)
    check(focused in told, f"{name!r} is told focused ({told})")
    first = told.index(focused) if focused in told else len(told)
    early = [t for t in told[:first] if t[0] == "object:text-selection-changed"]
    check(not early, f"no change of {name!r}'s selection is told before its focus ({told})")


def main():
    program = os.path.realpath(sys.argv[1])
    # at-spi finds the session bus in the test's own environment.
    screen = rig.Xvfb((1280, 800), bus=True)
    screen.enter()
    try:
        return read_tree(program, dict(screen.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
    finally:
        screen.close()


def read_tree(program, env):
    # The registry first, so that the program finds the accessibility bus as it starts.
    pyatspi.Registry.getDesktop(0)
    process = rig.Tallyquin(program, env=env, prefix="tq-atspi-", stdout=None, stderr=None)
    try:
        app = rig.wait_for("the program on the accessibility bus",
                           lambda: application(process.pid), timeout=15)
        frame = rig.wait_for("a frame named Tallyquin",
                             lambda: top_level(app, "frame", "Tallyquin"), timeout=15)
        check(True, "the window is a frame named Tallyquin")
        controls = children(frame)

        expected = [
            # role, name, a word of the description or None, its actions include Press
            ("text", "Кол-во знаков", None, False),
            ("text", "Кол-во пар", None, False),
            ("text", "Кол-во примеров", None, False),
            ("push button", "Сохранить", None, True),
            ("push button", "Начало", None, True),
            ("text", "Точность (0-4)", None, False),
            ("text", "Пример", None, False),
            ("check box", "Минус", "вычитание", False),
            ("check box", "Деление", "деление", False),
            ("label", "Вы:", "F2", True),
            ("label", "Инкогнито", "F2", True),
        ]
        by_name = {}
        for acc in controls:
            if acc is not None and acc.name:
                by_name.setdefault((acc.getRoleName(), acc.name), acc)
        for role, name, word, pressable in expected:
            acc = by_name.get((role, name))
            check(acc is not None, f"a {role} named {name!r}")
            if acc is None:
                continue
            if word:
                check(word in acc.description,
                      f"{name!r} is described with {word!r} ({acc.description!r})")
            if pressable:
                check("Press" in actions(acc), f"{name!r} offers Press ({actions(acc)})")
        first_field_read_at_start(by_name.get(("text", "Кол-во знаков")))
        # A box's Toggle goes through the window core, as a click does: ticked, then clear.
        minus = by_name.get(("check box", "Минус"))
        if minus is not None:
            press(minus, "Toggle")
            rig.wait_for("the minus box ticked by its Toggle action",
                         lambda: minus.getState().contains(pyatspi.STATE_CHECKED), timeout=10)
            press(minus, "Toggle")
            rig.wait_for("the minus box cleared by its Toggle action",
                         lambda: not minus.getState().contains(pyatspi.STATE_CHECKED), timeout=10)
            check(True, "the minus box toggles through its action")
        # The labels that do nothing on a click offer nothing to press.
        for name in ("Точность (0-4)", "Часть 1. Развитие математических способностей."):
            acc = by_name.get(("label", name))
            check(acc is not None and "Press" not in actions(acc),
                  f"the label {name!r} offers no Press")
        # No nameless edit field is left, but the three greyed captions, which read as text.
        nameless = [acc for acc in controls if acc is not None
                    and acc.getRoleName() == "text" and not acc.name]
        check(len(nameless) == 3 and all(
            not acc.getState().contains(pyatspi.STATE_ENABLED) for acc in nameless),
            f"only the three greyed captions are unnamed text ({len(nameless)})")

        # The name label's press action opens the name prompt.
        press(by_name[("label", "Инкогнито")])
        prompt = rig.wait_for("the name prompt",
                              lambda: top_level(app, "dialog", "Tallyquin"), timeout=15)
        field = find(prompt, "text")
        check(field is not None and field.name == "Ваше имя, пжлста",
              f"the name prompt's field is named by its prompt ({field and field.name!r})")
        check(prompt.description == "", f"the name prompt describes nothing "
                                        f"({prompt.description!r})")
        buttons = sorted(b.name for b in descendants(prompt) if b.getRoleName() == "push button")
        check(buttons == ["OK", "Отмена"], f"the prompt's buttons read {buttons}")
        press(find(prompt, "push button", "Отмена"))
        # The refusal of an empty name: a message box, an alert to a screen reader.
        refusal = rig.wait_for("the refusal of an empty name",
                               lambda: top_level(app, "alert"), timeout=15)
        press(find(refusal, "push button", "OK"))
        rig.wait_for("the refusal closing",
                     lambda: not (top_level(app, "alert") or top_level(app, "dialog")), timeout=10)

        # The start button's press runs a drill; the answer prompt carries the problem.
        heard = listen("object:text-selection-changed", "object:state-changed:focused")
        press(by_name[("push button", "Начало")])
        prompt = rig.wait_for("the answer prompt",
                              lambda: top_level(app, "dialog", "Tallyquin"), timeout=15)
        selection_told_after_focus(heard, "Введите ответ пжлста")
        problem = text_of(by_name[("text", "Пример")])
        field = find(prompt, "text")
        check(problem != "", f"the display shows a problem ({problem!r})")
        said = [t for t in texts_of(prompt) if problem_words(problem) in t]
        check(len(said) == 1, f"the answer prompt says its problem in one text ({said})")
        check(field is not None and field.name == "Введите ответ пжлста",
              f"its field is named by the prompt ({field and field.name!r})")
        press(find(prompt, "push button", "Отмена"))
        sure = rig.wait_for("the question whether to stop",
                            lambda: find(app, "push button", "Да"), timeout=15)
        press(sure)
        rig.wait_for("the drill ending",
                     lambda: not (top_level(app, "alert") or top_level(app, "dialog")), timeout=10)
        check(text_of(by_name[("text", "Пример")]) == "", "the abandoned drill left the "
                                                          "display empty")
    finally:
        process.stop()
    speaks_in_words(program, env)
    summary_in_words(program, env)
    return checks.status()


if __name__ == "__main__":
    rig.main(main)
