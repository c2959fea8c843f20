#!/usr/bin/env python3
"""Another user of the machine against the pupil's real program on a real X server under a
window manager, as on a school computer with user switching or a remote session. The other user
runs as "nobody" (setpriv), once with the pupil's runtime folder in place and once without one
(the socket then lives in the abstract namespace):

- 1,500 connections to the window's socket are refused or closed at once, the window's open
  files stay few, and a later second start of the pupil still brings the window forward;
- a stream of bytes without a line end does not grow the window's memory;
- holding the folder's lock from a read-only descriptor is impossible, and does not keep the
  pupil's program from starting;
- taking the socket's name before the pupil's program starts does not keep it from starting.

Usage: other_user_x11_test.py TALLYQUIN
Exit 0 when all holds, 1 on a failure, 77 when not root or a tool is missing."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import rig  # noqa: E402
from rig import Failure, wait_for  # noqa: E402

NOBODY = 65534
CONNECTIONS = 1500
MOST_FILES_ADDED = 8  # descriptors the window may open beyond those it had at rest
MOST_MEMORY_ADDED_KB = 2048

# What the other user does, as a program of its own: one step, then "ready", then it holds
# what it made until told to go on, and reports.
ATTACK = r'''
import errno, fcntl, json, os, resource, socket, sys, time
step, address, folder = sys.argv[1], sys.argv[2], sys.argv[3]
report = {}
def sockaddr(a):
    return "\0" + a[1:] if a.startswith("@") else a
def connect():
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        s.connect(sockaddr(address))
        return s
    except OSError as e:
        s.close()
        report.setdefault("refused", {}).setdefault(errno.errorcode[e.errno], 0)
        report["refused"][errno.errorcode[e.errno]] += 1
        return None
held = []
if step == "flood":
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 8192), hard))
    held = [s for s in (connect() for _ in range(%d)) if s]
    report["connected"] = len(held)
elif step == "stream":
    s = connect()
    sent, until = 0, time.monotonic() + 3
    if s:
        s.settimeout(1)
        try:
            while time.monotonic() < until:
                sent += s.send(b"x" * 65536)
        except OSError:
            pass
    report["sent"] = sent
elif step == "lock":
    fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        report["folder flocked"] = True
    except OSError as e:  # held already by the other user's first try
        report["folder flocked"] = errno.errorcode[e.errno]
    held.append(fd)
    for flags in (os.O_RDONLY, os.O_RDWR, os.O_RDWR | os.O_CREAT):
        try:
            lfd = os.open(os.path.join(folder, ".zolv.lock"), flags, 0o666)
            fcntl.flock(lfd, fcntl.LOCK_EX | fcntl.LOCK_NB)
            held.append(lfd)
            report["lock file taken"] = True
        except OSError as e:
            report.setdefault("lock file", []).append(errno.errorcode[e.errno])
elif step == "squat":
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        s.bind(sockaddr(address))
        s.listen(16)
        report["name taken"] = True
        held.append(s)
    except OSError as e:
        report["name taken"] = errno.errorcode[e.errno]
print("ready", flush=True)
sys.stdin.readline()
if step == "flood":
    closed = 0
    for s in held:
        s.settimeout(2)
        try:
            closed += s.recv(16) == b""
        except OSError:
            closed += 1
    report["closed by the window"] = closed
print(json.dumps(report), flush=True)
''' % CONNECTIONS


class Attack:
    """One step of the other user, holding what it made while the test looks."""

    def __init__(self, step, address, folder):
        self.proc = subprocess.Popen(
            ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups",
             sys.executable, "-c", ATTACK, step, address, folder],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline().strip()
        if line != "ready":
            self.proc.kill()
            raise Failure(f"the other user's {step} did not get ready: {line!r}")

    def end(self):
        self.proc.stdin.write("go\n")
        self.proc.stdin.flush()
        report = json.loads(self.proc.stdout.readline())
        self.proc.wait(timeout=20)
        return report


def folder_id(folder):
    st = os.stat(folder)
    return f"{st.st_dev}-{st.st_ino}"


def address_of(folder, runtime):
    """The socket's address as the program computes it; "@" stands for the leading NUL."""
    if runtime:
        return os.path.join(runtime, f"tallyquin-{folder_id(folder)}.socket")
    return f"@tallyquin-{os.getuid()}-{folder_id(folder)}"


def open_files(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise Failure("no VmRSS")


class Window(rig.Tallyquin):
    """The pupil's program in `folder`."""

    def __init__(self, display, binary, folder, env):
        super().__init__(binary, display, env=env, folder=folder)
        self.binary = binary
        self.wid = wait_for("the pupil's window", self.new_windows, timeout=10)[0]
        time.sleep(0.5)  # past start-up: listening, at rest

    def second_start(self, label):
        """A second start of the pupil brings the minimised window forward."""
        self.display.run(["xdotool", "windowminimize", "--sync", self.wid])
        done = subprocess.run([self.binary], cwd=self.folder, env=self.env, timeout=20,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if done.returncode != 0:
            raise Failure(f"{label}: the second start ended with status {done.returncode}")
        wait_for(f"{label}: the window back in front with the focus",
                 lambda: self.display.viewable(self.wid) and
                 self.display.active_window() == int(self.wid), timeout=5)
        if self.proc.poll() is not None:
            raise Failure(f"{label}: the pupil's program ended")
        print(f"ok: {label}")

    def close(self):
        self.stop()
        wait_for("the window to go", lambda: self.wid not in self.display.visible())


def flood_and_stream(display, binary, base, env, runtime, mode):
    folder = tempfile.mkdtemp(dir=base)
    window = Window(display, binary, folder, env)
    try:
        pid = window.proc.pid
        address = address_of(folder, runtime)
        files = open_files(pid)
        attack = Attack("flood", address, folder)
        time.sleep(0.5)
        during = open_files(pid)
        report = attack.end()
        if during > files + MOST_FILES_ADDED:
            raise Failure(f"{mode}: {during} open files during the flood, {files} before")
        connected = report.get("connected", 0)
        refused = sum(report.get("refused", {}).values())
        if connected + refused != CONNECTIONS or report.get("closed by the window", 0) != connected:
            raise Failure(f"{mode}: the connections were neither refused nor closed: {report}")
        print(f"ok: {mode}: {CONNECTIONS} connections of another user ({report}); "
              f"open files {files} before, {during} during")
        window.second_start(f"{mode}: a second start after the flood")

        rss = resident_kb(pid)
        report = Attack("stream", address, folder).end()
        grown = resident_kb(pid) - rss
        if grown > MOST_MEMORY_ADDED_KB:
            raise Failure(f"{mode}: the window grew by {grown} KB under a stream ({report})")
        print(f"ok: {mode}: a stream without a line end ({report}); resident memory "
              f"{rss} KB before, grown by {grown} KB")
    finally:
        window.close()


def read_only_lock(display, binary, base, env, mode):
    folder = tempfile.mkdtemp(dir=base)
    os.chmod(folder, 0o755)  # the other user may read it, not write it
    # Before the pupil's program starts, and again once it runs and its lock file is there.
    attack = Attack("lock", "", folder)
    try:
        window = Window(display, binary, folder, env)
        try:
            report = Attack("lock", "", folder).end()
            if report.get("lock file taken") or set(report["lock file"]) != {"EACCES"}:
                raise Failure(f"{mode}: the other user could open the lock file: {report}")
            print(f"ok: {mode}: the running program's lock file is closed to a reader ({report})")
            window.second_start(f"{mode}: with the folder flocked by a reader")
        finally:
            window.close()
    finally:
        report = attack.end()
    if report.get("lock file taken"):
        raise Failure(f"{mode}: the other user took the lock file: {report}")
    print(f"ok: {mode}: a reader's lock ({report}) did not keep the pupil out")


def name_taken_first(display, binary, base, env, runtime, mode):
    folder = tempfile.mkdtemp(dir=base)
    attack = Attack("squat", address_of(folder, runtime), folder)
    try:
        window = Window(display, binary, folder, env)  # it starts and shows its window
        try:
            if runtime:
                window.second_start(f"{mode}: with the socket's name tried first")
            else:
                # The name answers as another user: the second start says that the program is
                # open rather than take anyone's word that the window came forward.
                second = rig.Tallyquin(binary, display, env=env, folder=folder)
                try:
                    message = wait_for("the message that the program is open",
                                       second.new_windows, timeout=10)[0]
                    display.run(["xdotool", "windowactivate", "--sync", message, "key",
                                 "Return"], check=False)
                    if second.proc.wait(timeout=10) != 0:
                        raise Failure(f"{mode}: the second start ended with "
                                      f"{second.proc.returncode}")
                finally:
                    second.stop()
                if window.proc.poll() is not None:
                    raise Failure(f"{mode}: the pupil's program ended")
                print(f"ok: {mode}: with the socket's name taken, a second start tells the pupil")
        finally:
            window.close()
    finally:
        report = attack.end()
    if runtime and report.get("name taken") is True:
        raise Failure(f"{mode}: the other user took the name in the runtime folder")
    print(f"ok: {mode}: the name taken first ({report}) did not keep the pupil out")


def main():
    binary = os.path.realpath(sys.argv[1])
    rig.need_root("becoming another user takes root")
    rig.need("Xvfb", "xdotool", "xwininfo", "xprop", "setpriv", "openbox")
    base = tempfile.mkdtemp(prefix="tq-other-user-")
    os.chmod(base, 0o755)
    runtime = tempfile.mkdtemp(prefix="tq-runtime-")  # the pupil's own, mode 0700
    display = rig.Xvfb(wm="openbox")
    try:
        for mode, rt in (("runtime folder", runtime), ("abstract namespace", None)):
            env = dict(display.env)
            env.pop("XDG_RUNTIME_DIR", None)
            if rt:
                env["XDG_RUNTIME_DIR"] = rt
            flood_and_stream(display, binary, base, env, rt, mode)
            read_only_lock(display, binary, base, env, mode)
            name_taken_first(display, binary, base, env, rt, mode)
        return 0
    finally:
        display.close()
        shutil.rmtree(base, ignore_errors=True)
        shutil.rmtree(runtime, ignore_errors=True)


if __name__ == "__main__":
    rig.main(main)
