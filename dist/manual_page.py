"""Writes the manual page of series-render or series-explorer: its synopsis, description and
options from the program's own --help (so that the page says what the program does, option for
option), and the longer sections from the README.

    manual_page.py PROGRAM SECTION VERSION README OUTPUT

PROGRAM is the built program, run with --help; SECTION is 1 or 6.
"""

import datetime
import os
import re
import subprocess
import sys

# The README's sections that each page carries, by their headings, and the paragraphs left out
# (the gallery's pictures and the scripts that made them mean nothing in a terminal).
README_SECTIONS = {
    "series-render": ["Pictures without a window", "Keys, films and settings kept in the picture",
                      "Films in shares, and videos"],
    "series-explorer": ["The window", "Keys", "Starting at any view", "Explorer mode",
                        "A session you can replay"],
}


def escape(text):
    """Plain text as roff reads it: backslashes and dashes escaped, every character beyond ASCII
    by its code point, so that the page needs no input encoding."""
    out = []
    for ch in text:
        if ch == "\\":
            out.append("\\e")
        elif ch == "-":
            out.append("\\-")
        elif ord(ch) > 126:
            out.append("\\[u%04X]" % ord(ch))
        else:
            out.append(ch)
    return "".join(out)


# What only the README can say: a pointer to a part of it that the page may not carry ("(below)")
# and the names of its pictures ("(fourth picture)").
README_ONLY = re.compile(r" \((?:below|above|(?:first|second|third|fourth|fifth|sixth|seventh|"
                         r"eighth) picture)\)")
GALLERY = re.compile(r"\b(?:fourth|fifth|sixth|seventh|eighth) (?:picture|is|was)\b")


def inline(text):
    """Markdown's inline forms: `code` in bold, links as their text, emphasis dropped."""
    text = README_ONLY.sub("", text)
    text = re.sub(r"!\[[^\]]*\]\([^)]*\)", "", text)
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    parts = re.split(r"(`[^`]*`)", text)
    out = []
    for part in parts:
        if part.startswith("`") and part.endswith("`") and len(part) >= 2:
            out.append("\\fB" + escape(part[1:-1]) + "\\fR")
        else:
            out.append(escape(part.replace("**", "")))
    return "".join(out)


def line(text):
    """A text line that roff cannot take for a request."""
    text = text.strip()
    return "\\&" + text if text.startswith((".", "'")) else text


def readme_section(readme, heading):
    """The lines of the README under `heading`, up to the next heading."""
    lines = readme.splitlines()
    for k, text in enumerate(lines):
        if re.fullmatch(r"#+ " + re.escape(heading), text):
            body = []
            for later in lines[k + 1:]:
                if later.startswith("#"):
                    break
                body.append(later)
            return body
    raise SystemExit(f"manual_page.py: no README section '{heading}'")


def blocks(body):
    """The section as paragraphs, bullets, code and tables."""
    out = []
    k = 0
    while k < len(body):
        text = body[k]
        if text.startswith("```"):
            code = []
            k += 1
            while k < len(body) and not body[k].startswith("```"):
                code.append(body[k])
                k += 1
            out.append(("code", code))
        elif text.startswith("|"):
            rows = []
            while k < len(body) and body[k].startswith("|"):
                rows.append(body[k])
                k += 1
            out.append(("table", rows))
            continue
        elif text.startswith("- "):
            item = [text[2:]]
            k += 1
            while k < len(body) and body[k].startswith("  ") and body[k].strip():
                item.append(body[k])
                k += 1
            out.append(("bullet", item))
            continue
        elif text.strip():
            paragraph = [text]
            k += 1
            while k < len(body) and body[k].strip() and not body[k].startswith(("```", "|", "- ")):
                paragraph.append(body[k])
                k += 1
            out.append(("paragraph", paragraph))
            continue
        k += 1
    return out


def cells(row):
    return [c.strip() for c in row.strip().strip("|").split("|")]


def roff_blocks(body):
    out = []
    for kind, lines in blocks(body):
        joined = " ".join(t.strip() for t in lines)
        if kind == "paragraph":
            # The gallery's pictures and their captions are the README's.
            if "script/docs" in joined or "![" in joined or GALLERY.search(joined):
                continue
            out += [".PP", line(inline(joined))]
        elif kind == "bullet":
            out += [".IP \\(bu 2", line(inline(joined))]
        elif kind == "code":
            out += [".PP", ".RS", ".nf"] + [line(escape(t)) for t in lines] + [".fi", ".RE"]
        elif kind == "table":
            if any("![" in row for row in lines):
                continue
            head, rows = cells(lines[0]), [cells(r) for r in lines[2:]]
            for row in rows:
                out += [".TP", line(inline(row[0]))]
                # A two-column table is a list of terms; a wider one names its other columns.
                rest = [inline(value) if len(head) == 2 or not name else
                        f"{escape(name)}: {inline(value)}"
                        for name, value in zip(head[1:], row[1:])]
                out.append(line("; ".join(rest)))
    return out


def options(help_text):
    """The option lines of --help: each "  --name ARG   text", its text continued on the lines
    indented below it; then the paragraphs that follow them."""
    lines = help_text.splitlines()
    first = next(k for k, t in enumerate(lines) if re.match(r"  -", t))
    items = []
    k = first
    while k < len(lines) and lines[k].startswith("  "):
        m = re.match(r"  (-\S+(?: [A-Z]+)?)\s+(.*)", lines[k])
        if m:
            items.append([m.group(1), m.group(2)])
        else:
            items[-1][1] += " " + lines[k].strip()
        k += 1
    return lines[:first], items, lines[k:]


def paragraphs(lines):
    out, current = [], []
    for text in lines + [""]:
        if text.strip():
            current.append(text.strip())
        elif current:
            out.append(" ".join(current))
            current = []
    return out


def page(name, section, version, help_text, readme):
    head, items, tail = options(help_text)
    synopsis = head[0].removeprefix("Usage: ")
    summary = paragraphs(head[1:])
    date = datetime.datetime.fromtimestamp(
        int(os.environ.get("SOURCE_DATE_EPOCH", os.path.getmtime(sys.argv[4]))),
        datetime.timezone.utc).strftime("%Y-%m-%d")
    out = [f'.TH {name.upper()} {section} "{date}" "series-explorer {version}"',
           ".SH NAME",
           f"{escape(name)} \\- {escape(summary[0].split(':')[0].rstrip('.'))}",
           ".SH SYNOPSIS",
           line(escape(synopsis)),
           ".SH DESCRIPTION"]
    for text in summary:
        out += [".PP", line(escape(text))]
    out.append(".SH OPTIONS")
    for option, text in items:
        words = option.split(" ", 1)
        shown = "\\fB" + escape(words[0]) + "\\fR"
        if len(words) > 1:
            shown += " \\fI" + escape(words[1]) + "\\fR"
        out += [".TP", shown, line(escape(text))]
    for text in paragraphs(tail):
        out += [".PP", line(escape(text))]
    for heading in README_SECTIONS[name]:
        out.append(".SH " + escape(heading.upper()))
        out += roff_blocks(readme_section(readme, heading))
    other = "series-explorer(6)" if name == "series-render" else "series-render(1)"
    out += [".SH SEE ALSO", escape(other)]
    return "\n".join(out) + "\n"


def main():
    program, section, version, readme_path, output = sys.argv[1:6]
    name = os.path.basename(program)
    help_text = subprocess.run([program, "--help"], check=True, capture_output=True,
                               text=True).stdout
    with open(readme_path, encoding="utf-8") as f:
        readme = f.read()
    with open(output, "w", encoding="ascii") as f:
        f.write(page(name, section, version, help_text, readme))


if __name__ == "__main__":
    main()
