#!/usr/bin/env python3
"""The class report's page of the fixture opened in headless Chromium, driven through its
DevTools protocol on a pipe: at 1280 px nothing runs over the width, no script and nothing
fetched; the class table and each pupil's rows read as expected, each pupil has its two charts
with a line through every drill and a mark where the settings changed; and printed it gives A4
pages, one per pupil after the class. Then a class of 30 pupils: printed, its class table fits
the first A4 page (pdfinfo counts the pages, pdftotext reads the first).

Usage: report_browser_test.py TALLYQUIN_REPORT FIXTURE_FOLDER [--screenshot PNG]
Exit 0 on success, 1 on a failure, 77 when no browser is installed."""

import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from rig import CHROMIUM, Checks, card_row as row, chromium  # noqa: E402
from report_checks import put, report_of_fixture  # noqa: E402

# What the page says, read by the browser; each entry a list of texts.
PROBE = r"""(() => {
  // Sections out of view are laid out only when they come into view: the texts are read as
  // the teacher sees them once scrolled there.
  document.querySelectorAll('section.pupil').forEach(s => s.style.contentVisibility = 'visible');
  const cells = tr => [...tr.children].map(c => c.innerText.trim());
  const svgBox = s => { const r = s.getBoundingClientRect(); return [r.width, r.height]; };
  const pupils = [...document.querySelectorAll('section.pupil')].map(sec => ({
    id: sec.id,
    charts: [...sec.querySelectorAll('svg.chart')].map(s => ({
      box: svgBox(s),
      points: s.querySelector('polyline') ?
          s.querySelector('polyline').getAttribute('points').trim().split(/\s+/).length : 0,
      line: s.querySelector('polyline') ? s.querySelector('polyline').getBBox().width : 0,
      marks: [...s.querySelectorAll('line.setmark')].map(m => m.getBoundingClientRect().height),
      label: s.getAttribute('aria-label')})),
    rows: [...sec.querySelectorAll('table.rows tbody tr')].map(tr =>
        ({bad: tr.classList.contains('bad'), cells: cells(tr)}))}));
  return JSON.stringify({
    width: document.documentElement.scrollWidth,
    viewport: window.innerWidth,
    scripts: document.scripts.length,
    fetched: performance.getEntriesByType('resource').length,
    charset: document.characterSet,
    lang: document.documentElement.lang,
    heading: document.querySelector('h1').innerText,
    classRows: [...document.querySelectorAll('#class tbody tr')].map(cells),
    sparks: [...document.querySelectorAll('#class svg')].map(
        s => s.querySelectorAll('rect').length),
    pupils});
})()"""


class Browser:
    """Chromium with its DevTools protocol on fds 3 and 4."""

    def __init__(self, profile):
        to_child, self._to_browser = os.pipe()
        self._from_browser, from_child = os.pipe()

        def plumb():
            a, b = os.dup(to_child), os.dup(from_child)
            os.dup2(a, 3)
            os.dup2(b, 4)

        command = chromium(profile, "--remote-debugging-pipe", "--hide-scrollbars", "about:blank")
        self.process = subprocess.Popen(command, preexec_fn=plumb, close_fds=False,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_child)
        os.close(from_child)
        self.out = os.fdopen(self._to_browser, "wb", buffering=0)
        self.inp = os.fdopen(self._from_browser, "rb")
        self.buffer = b""
        self.next_id = 0
        self.events = []

    def _message(self):
        while b"\0" not in self.buffer:
            chunk = self.inp.read1(1 << 20)
            if not chunk:
                raise RuntimeError("the browser closed its pipe")
            self.buffer += chunk
        raw, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(raw)

    def call(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self.out.write(json.dumps(message).encode() + b"\0")
        while True:
            m = self._message()
            if m.get("id") == self.next_id:
                if "error" in m:
                    raise RuntimeError(f"{method}: {m['error']}")
                return m["result"]
            self.events.append(m)

    def wait_event(self, method, session):
        for i, m in enumerate(self.events):
            if m.get("method") == method and m.get("sessionId") == session:
                del self.events[i]
                return m
        while True:
            m = self._message()
            if m.get("method") == method and m.get("sessionId") == session:
                return m
            self.events.append(m)

    def close(self):
        self.process.kill()
        self.process.wait()


def printed(browser, session, work, name):
    """The page open in `session` printed to PDF: the number of its pages, their sizes in
    points, and the text of its first page."""
    pdf = os.path.join(work, name + ".pdf")
    with open(pdf, "wb") as f:
        f.write(base64.b64decode(browser.call(
            "Page.printToPDF", {"preferCSSPageSize": True, "printBackground": True},
            session=session)["data"]))
    info = subprocess.run(["pdfinfo", "-l", "-1", pdf], check=True, capture_output=True,
                          text=True).stdout
    pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
    sizes = {(round(float(w)), round(float(h)))
             for w, h in re.findall(r"size:\s+([\d.]+) x ([\d.]+) pts", info)}
    first = subprocess.run(["pdftotext", "-f", "1", "-l", "1", "-layout", pdf, "-"],
                           check=True, capture_output=True, text=True).stdout
    return pages, sizes, first


def show(browser, session, page):
    browser.call("Page.navigate", {"url": "file://" + page}, session=session)
    browser.wait_event("Page.loadEventFired", session)
    result = browser.call("Runtime.evaluate", {"expression": PROBE, "returnByValue": True},
                          session=session)
    return json.loads(result["result"]["value"])


def main():
    program, fixture = (os.path.abspath(a) for a in sys.argv[1:3])
    screenshot = sys.argv[4] if len(sys.argv) > 4 and sys.argv[3] == "--screenshot" else None
    if not os.path.exists(CHROMIUM) or not shutil.which("pdfinfo"):
        print("no browser at", CHROMIUM, "or no pdfinfo")
        return 77
    checks = Checks()
    expect = checks.expect
    work = tempfile.mkdtemp()
    browser = None
    try:
        one, two = report_of_fixture(program, fixture, work)
        profile = os.path.join(work, "profile")
        os.mkdir(profile)
        browser = Browser(profile)
        target = browser.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = browser.call("Target.attachToTarget",
                               {"targetId": target, "flatten": True})["sessionId"]
        browser.call("Page.enable", session=session)
        browser.call("Emulation.setDeviceMetricsOverride",
                     {"width": 1280, "height": 900, "deviceScaleFactor": 1, "mobile": False},
                     session=session)
        page = show(browser, session, os.path.join(one, "Итоги.html"))

        expect("width at 1280 px", page["width"] <= page["viewport"] == 1280, True)
        expect("scripts", page["scripts"], 0)
        expect("fetched", page["fetched"], 0)
        expect("encoding and language", [page["charset"], page["lang"]], ["UTF-8", "ru"])
        expect("heading", page["heading"], "Итоги класса")
        expect("class table", [r[:11] for r in page["classRows"]], [
            ["Kat", "1", "09.01.2008", "09.01.2008", "2", "0", "0", "0", "0", "12,5",
             "цифр 1, пар 1, без минуса, без деления"],
            ["Lev", "2", "10.01.2008", "10.01.2008", "6", "5", "90", "90", "100", "11,7",
             "цифр 1, пар 1, минус, без деления"],
            ["Owl", "5", "08.01.2008", "12.01.2008", "11", "8", "75", "75", "100", "14,5",
             "цифр 1, пар 1, без минуса, деление (знаков 3)"]])
        expect("bars of the small charts", page["sparks"], [1, 2, 5])
        pupils = {p["id"]: p for p in page["pupils"]}
        expect("pupil sections", sorted(pupils), ["p-Kat", "p-Lev", "p-Owl"])
        for pid, drills in (("p-Kat", 1), ("p-Lev", 2), ("p-Owl", 5)):
            charts = pupils.get(pid, {}).get("charts", [])
            expect(f"{pid}: charts", [c["label"].split(": ")[1] for c in charts],
                   ["процент верных", "секунд на пример"])
            expect(f"{pid}: points of each line", [c["points"] for c in charts], [drills] * 2)
            # A mark at each drill whose settings differ from the one before, drawn the
            # plot's height in both charts.
            marks = {"p-Kat": 0, "p-Lev": 1, "p-Owl": 2}[pid]
            expect(f"{pid}: settings marks", [len(c["marks"]) for c in charts], [marks] * 2)
            if any(h < 100 for c in charts for h in c["marks"]):
                checks.fail(f"{pid}: a settings mark drawn too short: {charts}")
            for c in charts:
                # Two charts side by side, each wide enough to read at 1280 px.
                if not (550 <= c["box"][0] <= 640 and c["box"][1] > 150):
                    checks.fail(f"{pid}: chart drawn {c['box']} px")
                if drills > 1 and c["line"] <= 100:
                    checks.fail(f"{pid}: the line spans only {c['line']} px")
        owl = pupils.get("p-Owl", {}).get("rows", [])
        expect("Owl's comments as typed", [r["cells"][11] for r in owl],
               ["Дома", "Usual day", 'Хорошо, <b>молодец</b> & "ок"', "", "Usual day"])
        expect("Owl's folders", [r["cells"][12] for r in owl], [two, one, one, one, two])
        lev = pupils.get("p-Lev", {}).get("rows", [])
        expect("Lev past midnight", [r["cells"][9] for r in lev], ["20 (через полночь)", "50"])
        kat = pupils.get("p-Kat", {}).get("rows", [])
        expect("Kat's rows marked", [r["bad"] for r in kat], [False, True])
        expect("Kat's row cut short", kat[1]["cells"][1].splitlines()[0] if len(kat) > 1 else "",
               "⚠ не учтена: строка оборвана")

        if screenshot:
            # The page's top down to the end of Lev's section: the class, and charts with a
            # settings mark.
            bottom = browser.call("Runtime.evaluate", {
                "expression": "document.getElementById('p-Lev').getBoundingClientRect().bottom"
                              " + window.scrollY", "returnByValue": True},
                session=session)["result"]["value"]
            shot = browser.call("Page.captureScreenshot",
                                {"format": "png", "captureBeyondViewport": True,
                                 "clip": {"x": 0, "y": 0, "width": 1280,
                                          "height": min(2400, bottom + 16), "scale": 1}},
                                session=session)
            with open(screenshot, "wb") as f:
                f.write(base64.b64decode(shot["data"]))

        pages, sizes, _ = printed(browser, session, work, "fixture")
        # Each pupil's mistakes, from the record beside the card, on a page after the pupil's.
        expect("printed pages (the class, then per pupil one and one of mistakes)", pages, 7)
        expect("printed on A4 across", sizes, {(842, 595)})

        # Thirty pupils, each with drills of two settings: the class table on the first page,
        # each pupil on a page of their own after it.
        big = os.path.join(work, "thirty")
        names = [f"Pupil{chr(ord('A') + i // 26)}{chr(ord('a') + i % 26)}" for i in range(30)]
        for i, name in enumerate(names):
            put(big, name, [row(f"{d + 1:02d}-03-2008", 10, 5 + d % 5, 50 + 10 * (d % 5), 40,
                                minus="1" if d >= 5 else "0") for d in range(8)])
        subprocess.run([program, big], check=True, stdout=subprocess.DEVNULL, timeout=60)
        thirty = show(browser, session, os.path.join(big, "Итоги.html"))
        expect("30 pupils: class rows", len(thirty["classRows"]), 30)
        expect("30 pupils: settings marks", {len(c["marks"]) for p in thirty["pupils"]
                                             for c in p["charts"]}, {1})
        pages, sizes, first = printed(browser, session, work, "thirty")
        expect("30 pupils: printed pages (the class, then one per pupil)", pages, 31)
        expect("30 pupils: printed on A4 across", sizes, {(842, 595)})
        expect("30 pupils: every name in the class table of the first page",
               [n for n in names if n not in first], [])

    finally:
        if browser:
            browser.close()
        shutil.rmtree(work, ignore_errors=True)

    return checks.status("class report: the page reads in the browser as expected, printed on A4")


if __name__ == "__main__":
    sys.exit(main())
