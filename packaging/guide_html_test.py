#!/usr/bin/env python3
"""guide_html_test.py README: the guide's converter on a table of small Markdown pieces, and on
the README's own sections, every word of which reaches its page."""

import html
import html.parser
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guide_html  # noqa: E402

# name | Markdown lines | the HTML they give
CASES = [
    ("paragraph over two lines", ["one", "two"], "<p>one two</p>"),
    ("two paragraphs", ["one", "", "two"], "<p>one</p>\n<p>two</p>"),
    ("markup escaped, code and bold", ["a <b> & **bold** `x<y & **z**`"],
     "<p>a &lt;b&gt; &amp; <strong>bold</strong> <code>x&lt;y &amp; **z**</code></p>"),
    ("code broken over two lines", ["see `a", "b` here"], "<p>see <code>a b</code> here</p>"),
    ("table, separator row dropped", ["| a | b |", "|---|---|", "| `1` | 2 |"],
     "<table>\n<tr><th>a</th><th>b</th></tr>\n<tr><td><code>1</code></td><td>2</td></tr>\n</table>"),
    ("code block, blank line kept", ["    x < 1", "", "    y"],
     "<pre><code>x &lt; 1\n\ny</code></pre>"),
    ("paragraph then a list at once", ["Notes:", "- one", "  more", "- two"],
     "<p>Notes:</p>\n<ul>\n<li>one more</li>\n<li>two</li>\n</ul>"),
    ("numbered items apart, with code and paragraphs",
     ["1. **A.** first:", "", "       code", "", "   after", "", "2. second"],
     '<ol>\n<li value="1"><p><strong>A.</strong> first:</p>\n<pre><code>code</code></pre>\n'
     '<p>after</p></li>\n<li value="2">second</li>\n</ol>'),
    ("a list ends at a paragraph", ["- one", "", "text"], "<ul>\n<li>one</li>\n</ul>\n<p>text</p>"),
    ("a bullet list and a numbered one", ["- a", "1. b"],
     '<ul>\n<li>a</li>\n</ul>\n<ol>\n<li value="1">b</li>\n</ol>'),
]


class Text(html.parser.HTMLParser):
    """The text of a page's body, and whether its tags are balanced."""

    VOID = {"meta"}

    def __init__(self):
        super().__init__()
        self.words, self.open, self.faults, self.body = [], [], [], False

    def handle_starttag(self, tag, attrs):
        self.body |= tag == "body"
        if tag not in self.VOID:
            self.open.append(tag)

    def handle_endtag(self, tag):
        if not self.open or self.open.pop() != tag:
            self.faults.append(tag)

    def handle_data(self, data):
        if self.body and self.open[-1:] != ["h1"]:
            self.words += data.split()


def markdown_words(lines):
    """The words of Markdown lines without their marks."""
    words = []
    for line in lines:
        if re.fullmatch(r"\s*\|[|\s:-]+", line):
            continue
        line = re.sub(r"^\s*(- |\d+\. )", "", line)
        if line.lstrip().startswith("|"):
            line = line.replace("|", " ")
        line = line.replace("**", "").replace("`", "")
        words += line.split()
    return words


def main(readme):
    failures = 0
    for name, lines, want in CASES:
        got = guide_html.blocks(lines)
        if got != want:
            failures += 1
            print(f"FAIL: {name}:\n got  {got!r}\n want {want!r}")
    with open(readme, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for title, lang in (("Ученику и учителю", "ru"), ("Setting up a class", "en")):
        with tempfile.TemporaryDirectory() as work:
            out = os.path.join(work, "page.html")
            guide_html.main(["guide_html.py", readme, title, lang, out])
            page = open(out, encoding="utf-8").read()
        parser = Text()
        parser.feed(page)
        # Compared without blanks: a tag may stand between a word and its punctuation.
        want = "".join(markdown_words(guide_html.section(lines, title)))
        got = html.unescape("".join(parser.words))
        if parser.faults or parser.open:
            failures += 1
            print(f"FAIL: {title}: tags not balanced: {parser.faults} {parser.open}")
        if got != want:
            at = next((i for i, (g, w) in enumerate(zip(got, want)) if g != w), min(len(got), len(want)))
            failures += 1
            print(f"FAIL: {title}: the page's text parts from the README's at {at}: "
                  f"{got[at:at + 30]!r} against {want[at:at + 30]!r}")
        if f'<html lang="{lang}">' not in page or f"<title>Tallyquin: {title}</title>" not in page:
            failures += 1
            print(f"FAIL: {title}: no language or title")
    if failures:
        sys.exit(f"{failures} failures")
    print(f"guide: {len(CASES)} pieces and the README's two sections as they should be")


if __name__ == "__main__":
    main(sys.argv[1])
