#!/usr/bin/env python3
"""guide_html.py README TITLE LANG OUT: writes the README's section "## TITLE" as a page of its
own that a browser opens, for the package's documentation folder.

It reads the little Markdown the README's guide uses and nothing more: paragraphs, tables,
lists ("- " and "1. ") whose items hold paragraphs and indented code, code indented by four
blanks, and inline `code` and **bold**. A line it does not know stays text, escaped."""

import html
import re
import sys

STYLE = """body { font-family: sans-serif; max-width: 52em; margin: 2em auto; padding: 0 1em;
  line-height: 1.45; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { border: 1px solid #999; padding: 0.25em 0.6em; text-align: left; vertical-align: top; }
pre { background: #f2f2f2; padding: 0.6em; overflow-x: auto; }
code { font-family: monospace; }"""

ITEM = re.compile(r"^(?:- |\d+\. )")


def inline(text):
    """One line's text: HTML-escaped, `code` and **bold** marked up."""
    out = []
    for i, part in enumerate(re.split(r"(`[^`]*`)", text)):
        if i % 2:
            out.append("<code>" + html.escape(part[1:-1], quote=False) + "</code>")
        else:
            part = html.escape(part, quote=False)
            out.append(re.sub(r"\*\*(.+?)\*\*", r"<strong>\1</strong>", part))
    return "".join(out)


def section(lines, title):
    """The lines of the section "## title", up to the next heading of its level."""
    start = lines.index("## " + title) + 1
    end = next((i for i in range(start, len(lines)) if lines[i].startswith("## ")), len(lines))
    return lines[start:end]


def indent_of(line):
    return len(line) - len(line.lstrip(" "))


def blocks(lines, base=0):
    """HTML of lines whose own text starts at column `base`."""
    out = []
    i = 0
    while i < len(lines):
        line = lines[i]
        if not line.strip():
            i += 1
            continue
        if indent_of(line) >= base + 4:
            # Code: every line indented further, with the blank lines between them.
            j = i
            while j < len(lines) and (not lines[j].strip() or indent_of(lines[j]) >= base + 4):
                j += 1
            while not lines[j - 1].strip():
                j -= 1
            code = "\n".join(l[base + 4:] for l in lines[i:j])
            out.append("<pre><code>" + html.escape(code, quote=False) + "</code></pre>")
            i = j
        elif line[base:].startswith("|"):
            j = i
            while j < len(lines) and lines[j][base:].startswith("|"):
                j += 1
            out.append(table(l[base:] for l in lines[i:j]))
            i = j
        elif ITEM.match(line[base:]):
            tag = "ul" if line[base:].startswith("- ") else "ol"
            items = []
            while i < len(lines):
                # Blank lines between two items keep the list going.
                j = i
                while j < len(lines) and not lines[j].strip():
                    j += 1
                if j == len(lines) or indent_of(lines[j]) != base or not ITEM.match(lines[j][base:]):
                    break
                if (tag == "ul") != lines[j][base:].startswith("- "):
                    break
                i = j
                marker = ITEM.match(lines[i][base:]).group(0)
                inner = base + len(marker)
                body = [" " * inner + lines[i][inner:]]
                i += 1
                # The item goes on over indented lines and the blank lines between them.
                while i < len(lines) and (
                    indent_of(lines[i]) >= inner
                    or (not lines[i].strip() and i + 1 < len(lines)
                        and indent_of(lines[i + 1]) >= inner and lines[i + 1].strip())
                ):
                    i += 1
                    body.append(lines[i - 1])
                inner_html = blocks(body, inner)
                # An item of one paragraph is written without it.
                if (inner_html.count("<p>") == 1 and inner_html.startswith("<p>")
                        and inner_html.endswith("</p>")):
                    inner_html = inner_html[3:-4]
                number = "" if tag == "ul" else f' value="{marker[:-2]}"'
                items.append(f"<li{number}>" + inner_html + "</li>")
            out.append(f"<{tag}>\n" + "\n".join(items) + f"\n</{tag}>")
        else:
            j = i
            while (j < len(lines) and lines[j].strip() and indent_of(lines[j]) < base + 4
                   and not lines[j][base:].startswith("|") and (j == i or not ITEM.match(lines[j][base:]))):
                j += 1
            out.append("<p>" + inline(" ".join(l.strip() for l in lines[i:j])) + "</p>")
            i = j
    return "\n".join(out)


def cells(row):
    return [c.strip() for c in row.strip().strip("|").split("|")]


def table(rows):
    rows = list(rows)
    head, body = rows[0], [r for r in rows[1:] if not re.fullmatch(r"[|\s:-]+", r)]
    out = ["<table>", "<tr>" + "".join(f"<th>{inline(c)}</th>" for c in cells(head)) + "</tr>"]
    for row in body:
        out.append("<tr>" + "".join(f"<td>{inline(c)}</td>" for c in cells(row)) + "</tr>")
    out.append("</table>")
    return "\n".join(out)


def page(title, lang, body):
    return (f'<!DOCTYPE html>\n<html lang="{lang}">\n<head>\n<meta charset="utf-8">\n'
            f"<title>Tallyquin: {html.escape(title)}</title>\n<style>\n{STYLE}\n</style>\n"
            f"</head>\n<body>\n<h1>Tallyquin: {html.escape(title)}</h1>\n{body}\n</body>\n</html>\n")


def main(argv):
    if len(argv) != 5:
        sys.exit("usage: guide_html.py README TITLE LANG OUT")
    readme, title, lang, out = argv[1:]
    with open(readme, encoding="utf-8") as f:
        lines = f.read().splitlines()
    text = page(title, lang, blocks(section(lines, title)))
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main(sys.argv)
