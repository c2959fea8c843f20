#!/usr/bin/python3
"""atspi_tree.py TALLYQUIN: reads the accessible tree of the real program through at-spi, as a
screen reader does, and checks the names, roles, descriptions and actions a pupil hears: the
window, every control, the name prompt opened by the labels' press action, and the answer
prompt with the problem it asks. Runs inside a session bus on an X display (x_session.sh);
needs Debian's python3-pyatspi, hence /usr/bin/python3. Ends the program it started."""

import os
import subprocess
import sys
import tempfile

import pyatspi
from gi.repository import GLib

from checks import check, status, wait_for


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


def top_level(app, role, name=None):
    for acc in children(app):
        if acc is not None and is_a(acc, role, name):
            return acc
    return None


def find(root, role, name=None):
    for acc in descendants(root):
        if is_a(acc, role, name):
            return acc
    return None


def main():
    program = os.path.realpath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="tq-atspi-")
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               LC_ALL="C.UTF-8")
    # The registry first, so that the program finds the accessibility bus as it starts.
    pyatspi.Registry.getDesktop(0)
    process = subprocess.Popen([program], cwd=work, env=env)
    try:
        app = wait_for(lambda: application(process.pid), "the program on the accessibility bus")
        frame = wait_for(lambda: top_level(app, "frame", "Tallyquin"), "a frame named Tallyquin")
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
        # A box's Toggle goes through the window core, as a click does: ticked, then clear.
        minus = by_name.get(("check box", "Минус"))
        if minus is not None:
            press(minus, "Toggle")
            wait_for(lambda: minus.getState().contains(pyatspi.STATE_CHECKED),
                     "the minus box ticked by its Toggle action", 10)
            press(minus, "Toggle")
            wait_for(lambda: not minus.getState().contains(pyatspi.STATE_CHECKED),
                     "the minus box cleared by its Toggle action", 10)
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
        prompt = wait_for(lambda: top_level(app, "dialog", "Tallyquin"), "the name prompt")
        field = find(prompt, "text")
        check(field is not None and field.name == "Ваше имя, пжлста",
              f"the name prompt's field is named by its prompt ({field and field.name!r})")
        check(prompt.description == "", f"the name prompt describes nothing "
                                        f"({prompt.description!r})")
        buttons = sorted(b.name for b in descendants(prompt) if b.getRoleName() == "push button")
        check(buttons == ["OK", "Отмена"], f"the prompt's buttons read {buttons}")
        press(find(prompt, "push button", "Отмена"))
        # The refusal of an empty name: a message box, an alert to a screen reader.
        refusal = wait_for(lambda: top_level(app, "alert"), "the refusal of an empty name")
        press(find(refusal, "push button", "OK"))
        wait_for(lambda: not (top_level(app, "alert") or top_level(app, "dialog")),
                 "the refusal closing", 10)

        # The start button's press runs a drill; the answer prompt carries the problem.
        press(by_name[("push button", "Начало")])
        prompt = wait_for(lambda: top_level(app, "dialog", "Tallyquin"), "the answer prompt")
        problem = text_of(by_name[("text", "Пример")])
        field = find(prompt, "text")
        check(problem != "", f"the display shows a problem ({problem!r})")
        check(prompt.description == problem,
              f"the answer prompt is described by the problem ({prompt.description!r})")
        check(field is not None and field.name == "Введите ответ пжлста"
              and field.description == problem,
              f"its field is named by the prompt and described by the problem "
              f"({field and field.name!r}, {field and field.description!r})")
        press(find(prompt, "push button", "Отмена"))
        sure = wait_for(lambda: find(app, "push button", "Да"), "the question whether to stop")
        press(sure)
        wait_for(lambda: not (top_level(app, "alert") or top_level(app, "dialog")),
                 "the drill ending", 10)
        check(text_of(by_name[("text", "Пример")]) == "", "the abandoned drill left the "
                                                          "display empty")
    finally:
        process.terminate()
        process.wait(timeout=10)
    return status()


if __name__ == "__main__":
    sys.exit(main())
