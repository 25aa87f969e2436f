#!/usr/bin/env python3
"""Writes the manual page tshost(1) from the tool's own help texts, so that the page and
`--help` are one text: the page's description is `tshost --help`, and each command has a
section made from `tshost COMMAND --help`.

    manpage.py TSHOST VERSION DATE OUTPUT

`tshost --help` ends with topics, each a label on a line of its own ("Exit status:") and
entries under it; each becomes a section of the page (EXIT STATUS), after the commands'.

The help texts follow one layout: a usage line (continued by indented lines), paragraphs
apart by blank lines, and two-column entries ("  --plugin PATH  the plug-in to load"), whose
description may go on in lines indented further, or start there when the tag is long.
"""
import re
import subprocess
import sys

ENTRY = re.compile(r"^  (\S(?:\S| (?! ))*)(?:  +(\S.*))?$")

# The topics of `tshost --help` and their sections, in the order of the sections on a manual
# page.
TOPICS = {
    "Exit status:": "EXIT STATUS",
    "Environment:": "ENVIRONMENT",
    "Files:": "FILES",
    "Examples:": "EXAMPLES",
    "See also:": "SEE ALSO",
}


def escape(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in (".", "'") else text


def tag(text):
    """An entry's tag: the option or name in bold, its argument in italics."""
    words = text.split(" ")
    out = "\\fB" + escape(words[0]) + "\\fR"
    for word in words[1:]:
        out += " \\fI" + escape(word) + "\\fR"
    return out


def bold(text):
    """A topic's tag: a status, a variable, a path, a command line or a page, bold as a whole."""
    return "\\fB" + escape(text) + "\\fR"


def body(help_text, tag=tag):
    """The roff lines for one help text, without its usage lines; `tag` sets the entries' tags."""
    lines = help_text.rstrip("\n").split("\n")
    # Usage lines: "usage: tshost ...", then more forms ("       tshost ...") or the rest of
    # the form before them, indented further.
    usage = []
    while lines and (lines[0].startswith("usage: ") or (usage and lines[0].startswith("       "))):
        line = lines.pop(0)
        text = line[len("usage: "):].strip() if line.startswith("usage: ") else line.strip()
        if usage and not text.startswith("tshost "):
            usage[-1] += " " + text
        else:
            usage.append(text)
    # Blocks: [macro lines, words of the text]; the words are filled into lines afterwards.
    blocks = []
    state = "start"  # "text", "entry" or "start" (after a blank line)
    for line in lines:
        if not line.strip():
            state = "start"
            continue
        entry = ENTRY.match(line)
        if entry and not line.startswith("   "):
            blocks.append([[".TP", tag(entry.group(1))], (entry.group(2) or "").split()])
            state = "entry"
        elif line.startswith("   ") and state == "entry":
            blocks[-1][1] += line.split()
        elif state == "text":
            blocks[-1][1] += line.split()
        else:
            blocks.append([[".PP"], line.split()])
            state = "text"
    out = []
    for macros, words in blocks:
        out += macros + fill(" ".join(words))
    return usage, out


def fill(text):
    """`text` in input lines short enough for the page's source (80 bytes, the linter's limit,
    as escaped); roff fills them anyway."""
    lines = []
    for word in text.split():
        if lines and len(escape(lines[-1] + " " + word)) <= 79:
            lines[-1] += " " + word
        else:
            lines.append(word)
    return [escape(line) for line in lines]


def section(title, usage, text):
    """A section: its title, the usage lines, then the text; no paragraph break after the title,
    where it would be an empty one."""
    lines = [".SH " + title]
    for line in usage:
        lines += [".PP"] + fill(line)
    lines += text
    if len(lines) > 1 and lines[1] == ".PP":
        del lines[1]
    return lines


def help_of(tshost, *arguments):
    return subprocess.run([tshost, *arguments, "--help"], check=True, stdout=subprocess.PIPE,
                          text=True).stdout


def topics(help_text):
    """`help_text` without its topics, and each topic's section title and text."""
    parts = re.split(r"^(%s)\n" % "|".join(re.escape(label) for label in TOPICS), help_text,
                     flags=re.M)
    return parts[0], [(TOPICS[label], text) for label, text in zip(parts[1::2], parts[2::2])]


def main():
    tshost, version, date, output = sys.argv[1:5]
    top, closing = topics(help_of(tshost))
    listed = top.split("\nCommands:\n", 1)[1].split("\n\n", 1)[0]
    commands = re.findall(r"^  (\S+) +\S", listed, re.M)
    usage, description = body(top)
    page = [
        '.TH TSHOST 1 %s "tshost %s" "User Commands"' % (date, version),
        # Option names and CSV headers read better whole than hyphenated or stretched.
        ".nh",
        ".ad l",
        ".SH NAME",
        "tshost \\- stand-in troubleshooting host for evidence-collector plug-ins",
    ]
    page += section("SYNOPSIS", usage, [])
    page += section("DESCRIPTION", [], description)
    for command in commands:
        usage, text = body(help_of(tshost, command))
        page += section("TSHOST " + command.upper(), usage, text)
    for title, text in closing:
        page += section(title, [], body(text, bold)[1])
    with open(output, "w", encoding="utf-8") as out:
        out.write("\n".join(page) + "\n")


if __name__ == "__main__":
    main()
