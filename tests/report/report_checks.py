"""What the class report's tests share: cards put into a folder, and the report made from a
copy of the fixture in a temporary folder."""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import rig  # noqa: E402


def put(folder, name, rows):
    """The card of the pupil `name` with `rows`, whole, in `folder`."""
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name + ".xls"), "wb") as f:
        f.write(rig.card_bytes(name, rows))


def report_of_fixture(program, fixture, work):
    """Copies the fixture into `work` and runs the report on its two folders; returns the
    folders (one, two). The page and the table are in `one`."""
    classroom = os.path.join(work, "class")
    shutil.copytree(fixture, classroom)
    one, two = os.path.join(classroom, "one"), os.path.join(classroom, "two")
    subprocess.run([program, one, two], check=True, stdout=subprocess.DEVNULL, timeout=60)
    return one, two
