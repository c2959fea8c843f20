#!/usr/bin/env python3
"""Real faults: the script driver run in a folder that really fails, not in a simulated one.
A read-only folder is a read-only bind mount, a full disk a small tmpfs filled up (all its
blocks, or all its inodes, or all but a page or two, so that writes fail part way). Tests run
as root, whom permission bits do not stop, so only mounts make these faults real.

Cases: a save of the settings leaves the old "zolv.cfg" byte for byte in a read-only folder and
on a full disk; a drill of a signed-in pupil on a full disk or in a read-only folder loses no
earlier row of the card, and once the fault is gone the next drill leaves the card whole with
every row.

Usage: real_faults.py DRIVER [--figures FILE]. Runs itself in a private mount namespace
(unshare), so no mount outlives it. Exits 77 (CTest's skip) with a line saying why when the
machine cannot mount; otherwise prints a line per case and a closing count.
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import rig  # noqa: E402
from rig import Failure, Live  # noqa: E402
from crash_loop import (  # noqa: E402
    CARD, COPY, answer, check_rows, driver_arguments, read_card)

OLD_SETTINGS = b"gixfed\r\nOwl\r\n"  # 3, 5, 20, 2, minus ticked, division clear; Owl


def sh(*args):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def must(*args):
    result = sh(*args)
    if result.returncode != 0:
        raise Failure("%s: %s" % (" ".join(args), result.stdout.strip()))


class Mounts:
    """Mount points made under one temporary folder, unmounted at the end."""

    def __init__(self):
        self.base = tempfile.mkdtemp(prefix="tallyquin-faults-")
        self.points = []

    def folder(self, name):
        path = os.path.join(self.base, name)
        os.makedirs(path, exist_ok=True)
        return path

    def tmpfs(self, name, options):
        path = self.folder(name)
        must("mount", "-t", "tmpfs", "-o", options, "tmpfs", path)
        self.points.append(path)
        return path

    def read_only_view(self, source, name):
        path = self.folder(name)
        must("mount", "--bind", source, path)
        self.points.append(path)
        must("mount", "-o", "remount,ro,bind", path)
        return path

    def remount(self, path, mode):
        must("mount", "-o", "remount,%s,bind" % mode, path)

    def close(self):
        for path in reversed(self.points):
            sh("umount", "-l", path)
        shutil.rmtree(self.base, ignore_errors=True)


def fill(folder, leave_pages=0):
    """Takes every free block of the file system of `folder` but `leave_pages` pages."""
    st = os.statvfs(folder)
    size = st.f_bavail * st.f_frsize - leave_pages * 4096
    with open(os.path.join(folder, "filler"), "wb") as f:
        if size > 0:
            try:
                os.posix_fallocate(f.fileno(), 0, size)
            except OSError:
                pass
    # Whatever fallocate left is taken byte by byte, down to the pages asked for.
    with open(os.path.join(folder, "filler"), "ab") as f:
        chunk = b"\0" * 4096
        while os.statvfs(folder).f_bavail > leave_pages:
            try:
                f.write(chunk)
                f.flush()
            except OSError:
                break


def use_inodes(folder):
    """Takes every free inode of the file system of `folder`."""
    n = 0
    while True:
        try:
            open(os.path.join(folder, "inode%d" % n), "wb").close()
            n += 1
        except OSError:
            return


def run(driver, folder, lines, comment="Usual day", timeout=rig.ANSWER_TIMEOUT):
    """Runs `lines` in `folder`, answering the dialogs that open; the transcript. An answer
    of the driver that takes longer than `timeout` fails."""
    live = Live(driver, folder, timeout)
    try:
        for line in lines:
            live.send(line)
            dialog = live.until_idle()
            while dialog:
                live.send(answer(dialog, comment))
                dialog = live.until_idle()
        live.finish()
    except Failure:
        live.kill()
        raise
    return live.transcript


def save_settings(driver, folder):
    return run(driver, folder, ["type Text5 2", "type Text6 4", "type Text7 10", "type Text1 0",
                                "check Check2 0", "click Command1"])


def drill(driver, folder, comment):
    return run(driver, folder, ["click Label4", "type Text5 1", "type Text6 1", "type Text7 1",
                                "click Command2"], comment)


class Cases:
    def __init__(self, driver, mounts):
        self.driver = driver
        self.mounts = mounts
        self.figures = dict(cases=0, faults_injected=0, settings_damaged=0, rows_lost=0,
                            cards_damaged=0, failed=0)
        self.results = []
        # A card with many rows, longer than a page, so that a nearly full disk cuts its
        # rewriting off part way.
        self.card_folder = mounts.folder("card")
        for i in range(40):
            drill(driver, self.card_folder, "row%02d" % i)
        _, self.rows = read_card(os.path.join(self.card_folder, CARD))

    def case(self, name, function):
        self.figures["cases"] += 1
        try:
            note = function()
            self.results.append((name, "ok" + ("; " + note if note else "")))
        except Failure as failure:
            self.figures["failed"] += 1
            self.results.append((name, "FAILED: " + str(failure)))

    # Settings.
    def settings_kept(self, folder, what, told):
        """A save under the fault keeps the old file, and the pupil is told the reason `told`,
        the one the real error of the disk gives."""
        self.figures["faults_injected"] += 1
        transcript = save_settings(self.driver, folder)
        after = open(os.path.join(folder, "zolv.cfg"), "rb").read()
        if after != OLD_SETTINGS:
            self.figures["settings_damaged"] += 1
            raise Failure("%s: zolv.cfg changed to %r" % (what, after))
        want = "Настройки не сохранены.\\r" + told
        if not any(line.startswith("message 16 ") and want in line for line in transcript):
            raise Failure("%s: the pupil was not told %r; told %r" % (
                what, want, [line for line in transcript if line.startswith("message ")]))

    def settings_read_only(self):
        source = self.mounts.folder("settings-source")
        with open(os.path.join(source, "zolv.cfg"), "wb") as f:
            f.write(OLD_SETTINGS)
        view = self.mounts.read_only_view(source, "settings-ro")
        self.settings_kept(view, "read-only folder", "В эту папку нельзя записывать.")
        extra = set(os.listdir(source)) - {"zolv.cfg"}
        if extra:
            raise Failure("files appeared in the read-only folder: %r" % extra)

    def settings_full(self, options, exhaust):
        folder = self.mounts.tmpfs("settings-%s" % exhaust.__name__, options)
        with open(os.path.join(folder, "zolv.cfg"), "wb") as f:
            f.write(OLD_SETTINGS)
        exhaust(folder)
        self.settings_kept(folder, "full disk (%s)" % exhaust.__name__, "На диске нет места.")

    # The card.
    def card_kept(self, folder, what, comment):
        """After a drill under a fault: no earlier row lost. Then, the fault gone, a drill
        leaves the card whole with every row and its own."""
        self.figures["faults_injected"] += 1
        transcript = drill(self.driver, folder, comment)
        card = os.path.join(folder, CARD)
        copy = os.path.join(folder, COPY)
        # Under the fault the card may be left open (no closing lines) or its rows may stand
        # in the temporary copy; no row may be gone from both.
        rows = set()
        for path in (card, copy):
            if os.path.exists(path):
                text = open(path, "rb").read().decode("cp1251")
                rows |= {line for line in text.split("\r\n") if line.startswith("<tr><td>")}
        kept = {r for r in self.rows if any("<td>%s</td></tr>" % r in line for line in rows)}
        if len(kept) != len(self.rows):
            self.figures["rows_lost"] += len(self.rows) - len(kept)
            raise Failure("%s: rows lost under the fault: %r"
                          % (what, sorted(set(self.rows) - kept)))
        recorded = any("<td>%s</td></tr>" % comment in line for line in rows)
        warned = any(line.startswith("message 16 ") for line in transcript)
        return "under the fault the drill's row was %s%s" % (
            "recorded" if recorded else "not recorded",
            ", and the pupil was told" if warned else "")

    def after_fault(self, folder, what, comment):
        drill(self.driver, folder, "after")
        try:
            _, comments = read_card(os.path.join(folder, CARD))
        except Failure as failure:
            self.figures["cards_damaged"] += 1
            raise Failure("%s, the next drill: %s" % (what, failure))
        missing, problem = check_rows(comments, self.rows + ["after"], {comment})
        self.figures["rows_lost"] += len(missing)
        if problem:
            self.figures["cards_damaged"] += 1
            raise Failure("%s, the next drill: %s" % (what, problem))

    def card_full(self, leave_pages):
        folder = self.mounts.tmpfs("card-full-%d" % leave_pages, "size=256k")
        shutil.copy(os.path.join(self.card_folder, CARD), folder)
        fill(folder, leave_pages)
        what = "full disk, %d pages left" % leave_pages
        note = self.card_kept(folder, what, "full")
        os.remove(os.path.join(folder, "filler"))
        self.after_fault(folder, what, "full")
        return note

    def card_no_inodes(self):
        folder = self.mounts.tmpfs("card-inodes", "size=1m,nr_inodes=8")
        shutil.copy(os.path.join(self.card_folder, CARD), folder)
        use_inodes(folder)
        note = self.card_kept(folder, "no free inode", "inodes")
        for name in os.listdir(folder):
            if name.startswith("inode"):
                os.remove(os.path.join(folder, name))
        self.after_fault(folder, "no free inode", "inodes")
        return note

    def card_read_only(self):
        source = self.mounts.folder("card-source")
        shutil.copy(os.path.join(self.card_folder, CARD), source)
        before = open(os.path.join(source, CARD), "rb").read()
        view = self.mounts.read_only_view(source, "card-ro")
        note = self.card_kept(view, "read-only folder", "ro")
        if open(os.path.join(source, CARD), "rb").read() != before:
            raise Failure("read-only folder: the card changed")
        self.mounts.remount(view, "rw")
        self.after_fault(view, "read-only folder", "ro")
        return note


def enter_private_namespace():
    """Re-runs this script in a mount namespace of its own, when it is not in one yet."""
    if os.environ.get("TALLYQUIN_FAULTS_NS") == "1":
        return
    if shutil.which("unshare"):
        env = dict(os.environ, TALLYQUIN_FAULTS_NS="1")
        probe = subprocess.run(["unshare", "--mount", "--propagation", "private", "true"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if probe.returncode == 0:
            os.execvpe("unshare", ["unshare", "--mount", "--propagation", "private",
                                   sys.executable] + sys.argv, env)
    os.environ["TALLYQUIN_FAULTS_NS"] = "1"  # no namespace: mounts are undone at the end


def can_mount(mounts):
    try:
        point = mounts.tmpfs("probe", "size=64k")
    except Failure as failure:
        return str(failure)
    sh("umount", point)
    mounts.points.remove(point)
    return None


def main():
    args = driver_arguments(__doc__)
    driver = args.driver
    enter_private_namespace()

    mounts = Mounts()
    try:
        why = can_mount(mounts)
        if why:
            print("SKIP: real faults need mounts, and this machine cannot mount (%s)" % why)
            if args.figures:
                with open(args.figures, "a") as out:
                    out.write("real.skipped=1\n")
            return rig.SKIP
        cases = Cases(driver, mounts)
        cases.case("settings save, read-only folder", cases.settings_read_only)
        cases.case("settings save, full disk", lambda: cases.settings_full("size=64k", fill))
        cases.case("settings save, no free inode",
                   lambda: cases.settings_full("size=64k,nr_inodes=4", use_inodes))
        for pages in (0, 1, 2):
            cases.case("drill, full disk with %d pages left" % pages,
                       lambda pages=pages: cases.card_full(pages))
        cases.case("drill, no free inode", cases.card_no_inodes)
        cases.case("drill, read-only folder", cases.card_read_only)
    finally:
        mounts.close()

    for name, result in cases.results:
        print("real fault: %s: %s" % (name, result))
    f = cases.figures
    print("real faults: %d faults injected, %d settings files damaged, %d rows lost, "
          "%d cards damaged" % (f["faults_injected"], f["settings_damaged"], f["rows_lost"],
                                f["cards_damaged"]))
    if args.figures:
        with open(args.figures, "a") as out:
            for key in ("faults_injected", "settings_damaged", "rows_lost", "cards_damaged"):
                out.write("real.%s=%d\n" % (key, f[key]))
    print("%d passed, %d failed" % (f["cases"] - f["failed"], f["failed"]))
    return 0 if f["failed"] == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
