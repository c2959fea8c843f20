"""What the class report's tests share: a list of failed expectations that ends the test with
its status, and the report made from a copy of the fixture in a temporary folder."""

import os
import shutil
import subprocess


class Checks:
    def __init__(self):
        self.failures = []

    def expect(self, what, got, want):
        if got != want:
            self.failures.append(f"{what}:\n  got  {got!r}\n  want {want!r}")

    def fail(self, text):
        self.failures.append(text)

    def status(self, success_line):
        """Prints the failures, or `success_line`; 0 when none failed, else 1."""
        for f in self.failures:
            print(f)
        if not self.failures:
            print(success_line)
        return 1 if self.failures else 0


def report_of_fixture(program, fixture, work):
    """Copies the fixture into `work` and runs the report on its two folders; returns the
    folders (one, two). The page and the table are in `one`."""
    classroom = os.path.join(work, "class")
    shutil.copytree(fixture, classroom)
    one, two = os.path.join(classroom, "one"), os.path.join(classroom, "two")
    subprocess.run([program, one, two], check=True, stdout=subprocess.DEVNULL, timeout=60)
    return one, two
