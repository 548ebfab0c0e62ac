#!/usr/bin/env python3
"""The one reader of CHANGELOG.md (Keep a Changelog) and of the version,
project(Tessaloom VERSION x.y.z) in CMakeLists.txt. Whatever names a
release or shows its notes asks this script:

  changelog version [--local]          the version (a local build's: +local)
  changelog date [VERSION]             a release's date (default: the version's)
  changelog releases                   every release, newest first: VERSION DATE
  changelog notes [--local] [VERSION]  a release's RELEASE-NOTES.md
  changelog debian --maintainer M [--local]   the Debian package's changelog
  changelog metainfo                   the metainfo's <release> elements

--changelog FILE and --cmakelists FILE read other files than the tree's.
A file it cannot read is refused with FILE:LINE: what is wrong, status 1.
The version must have a release in the changelog, and be its newest.
Standard library only, and Python 3.9 (Debian 11's) is enough."""
import argparse
import datetime
import os
import re
import sys

KINDS = ("Added", "Changed", "Deprecated", "Removed", "Fixed", "Security")
# The last part of a release, for those who build and package it: kept in
# the release notes and the Debian changelog, left out of the software
# centres' notes (the metainfo), which users read.
BUILDERS = "For packagers and builders"
VERSION = re.compile(r"(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)")
HEADING = re.compile(r" {0,3}(#{1,6})(?:[ \t]+(.*?))?[ \t#]*")
FENCE = re.compile(r" {0,3}(```|~~~)")
BULLET = re.compile(r"( *)[-*+]( +)(\S.*)")
LINK_REFERENCE = re.compile(r" {0,3}\[((?:[^\]\\]|\\.)+)\]:")
PUNCTUATION = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"
AUTOLINK = re.compile(r"<([A-Za-z][A-Za-z0-9+.-]{1,31}:[^\s<>]*|[^\s<>@]+@[^\s<>@]+)>")
WIDTH = 78  # of the Debian changelog's lines, in bytes as dpkg's tools have always had it


class Refused(Exception):
    def __init__(self, path, line, what):
        super().__init__("%s:%d: %s" % (path, line, what))


class Entry:
    """A paragraph or a list item of a release, its Markdown joined into one line."""

    def __init__(self, kind, level, section, text, line):
        self.kind = kind  # "para", "item", or "more" (an item's later paragraph)
        self.level = level  # 0 at the top, 1 for an item in an item, ...
        self.section = section  # "Added" and so on, or None above them
        self.text = text
        self.line = line


class Release:
    def __init__(self, version, date, line):
        self.version = version
        self.date = date
        self.line = line
        self.body = []  # its lines as written: (number, text)
        self.entries = []


def version_key(version):
    return tuple(int(part) for part in version.split("."))


def shown(path):
    relative = os.path.relpath(path)
    return path if relative.startswith("..") else relative


def read_lines(path):
    with open(path, "rb") as f:
        data = f.read()
    lines = data.split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    result = []
    for number, raw in enumerate(lines, 1):
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError:
            raise Refused(shown(path), number, "not UTF-8")
        if number == 1:
            text = text.lstrip("\ufeff")
        result.append(text.rstrip("\r"))
    return result


def read_version(path):
    """The version in project(), and the number of its line."""
    text = "\n".join(read_lines(path))
    call = re.search(r"^[ \t]*project[ \t]*\(([^)]*)\)", text, re.M | re.I)
    where = shown(path)
    if not call:
        raise Refused(where, 1, "no project() here to name the version")
    tokens = [(m.group(0), m.start()) for m in re.finditer(r'"[^"]*"|[^\s"]+', call.group(1))]
    names = [token for token, _ in tokens]
    line = text.count("\n", 0, call.start()) + 1
    if "VERSION" not in names or names.index("VERSION") + 1 == len(names):
        raise Refused(where, line, "project() names no VERSION")
    token, offset = tokens[names.index("VERSION") + 1]
    line = text.count("\n", 0, call.start(1) + offset) + 1
    if not VERSION.fullmatch(token):
        raise Refused(where, line, "%r is not a version: MAJOR.MINOR.PATCH, as 1.2.0" % token)
    return token, line


def label_key(label):
    return " ".join(label.split()).casefold()


class Changelog:
    def __init__(self, path):
        self.path = shown(path)
        self.releases = []  # newest first
        self.references = {}  # label: the whole line that defines it
        lines = read_lines(path)
        sections = self._split(lines)
        for section in sections:
            self._parse_body(section, isinstance(section, Release))
        for release in self.releases:
            if not release.entries:
                raise Refused(self.path, release.line, "release %s has no notes" % release.version)

    def refuse(self, line, what):
        raise Refused(self.path, line, what)

    def _split(self, lines):
        """The title, the introduction, [Unreleased], the releases and the
        link references at the end, with each section's lines."""
        title = None
        sections = []  # [Unreleased] (a Release of version None) and the releases
        references_from = None
        seen = {}
        for number, line in enumerate(lines, 1):
            if references_from is not None:
                if line.strip() and not LINK_REFERENCE.match(line):
                    self.refuse(number, "after the link references (from line %d) only more of "
                                "them belong: this is text or a heading" % references_from)
            heading = HEADING.fullmatch(line)
            if title is None:
                if not line.strip():
                    continue
                if not heading or len(heading.group(1)) != 1:
                    self.refuse(number, "text before the first heading: the file starts with "
                                "a title, as '# Changelog'")
                title = number
                continue
            if FENCE.match(line):
                self.refuse(number, "a fenced code block, which this reader does not take: "
                            "use `code` in the text")
            reference = LINK_REFERENCE.match(line)
            if reference:
                self.references.setdefault(label_key(reference.group(1)), line)
                if sections and references_from is None:
                    references_from = number
                continue
            if heading and len(heading.group(1)) == 2:
                section = self._release_heading(number, heading.group(2) or "", sections, seen)
                sections.append(section)
                continue
            if heading and len(heading.group(1)) == 1:
                self.refuse(number, "a second title (the first is on line %d)" % title)
            if not sections:
                if heading:
                    self.refuse(number, "a heading before the first release: the releases "
                                "are '## [VERSION] - YYYY-MM-DD'")
                continue  # the introduction, which nothing reads
            sections[-1].body.append((number, line))
        if title is None:
            self.refuse(max(len(lines), 1), "no title and no releases: the file is empty")
        return sections

    def _release_heading(self, number, text, sections, seen):
        match = re.fullmatch(r"\[([^\]]*)\](.*)", text.strip())
        if not match:
            self.refuse(number, "a release's heading is '## [VERSION] - YYYY-MM-DD' "
                        "(or '## [Unreleased]'), not '## %s'" % text)
        label, rest = match.group(1).strip(), match.group(2).strip()
        if label.lower() == "unreleased":
            if rest:
                self.refuse(number, "[Unreleased] has no date")
            if sections:
                self.refuse(number, "[Unreleased] comes first, above every release")
            return Release(None, None, number)
        if not VERSION.fullmatch(label):
            self.refuse(number, "%r is not a version: MAJOR.MINOR.PATCH, as 1.2.0" % label)
        if not rest:
            self.refuse(number, "release %s has no date: '## [%s] - YYYY-MM-DD'" % (label, label))
        dated = re.fullmatch(r"-[ \t]+(.*)", rest)
        if not dated:
            self.refuse(number, "a release's heading is '## [%s] - YYYY-MM-DD'" % label)
        date = dated.group(1)
        try:
            if not re.fullmatch(r"[0-9]{4}-[0-9]{2}-[0-9]{2}", date):
                raise ValueError
            day = datetime.date.fromisoformat(date)
        except ValueError:
            self.refuse(number, "%r is not a date: YYYY-MM-DD" % date)
        if label in seen:
            self.refuse(number, "release %s again (the first is on line %d)" % (label, seen[label]))
        seen[label] = number
        if self.releases:
            newer = self.releases[-1]
            if version_key(label) > version_key(newer.version):
                self.refuse(number, "release %s below %s: the newest comes first"
                            % (label, newer.version))
            if day > datetime.date.fromisoformat(newer.date):
                self.refuse(number, "release %s of %s is older than %s of %s"
                            % (label, date, newer.version, newer.date))
        release = Release(label, date, number)
        self.releases.append(release)
        return release

    def _parse_body(self, release, strict):
        """Paragraphs and list items, under the kinds of change."""
        entries = release.entries
        section = None
        section_line = None
        section_used = True
        items = []  # the open items, outermost first: (content's indent, entry)
        current = None  # the paragraph or item that a next line continues
        blank = True
        for number, line in release.body:
            line = line.expandtabs(4)
            if not line.strip():
                blank = True
                continue
            heading = HEADING.fullmatch(line)
            if heading:
                name = heading.group(2) or ""
                if len(heading.group(1)) != 3 or name not in KINDS + (BUILDERS,):
                    self.refuse(number, "under a release only the kinds of change are headings: "
                                "'### ' and one of " + ", ".join(KINDS + (BUILDERS,)))
                if section == BUILDERS:
                    self.refuse(number, "### %s comes last, after the kinds of change" % BUILDERS)
                if strict and not section_used:
                    self.refuse(section_line, "### %s has nothing under it" % section)
                section, section_line, section_used = name, number, False
                items, current, blank = [], None, True
                continue
            indent = len(line) - len(line.lstrip(" "))
            bullet = BULLET.fullmatch(line)
            text = line.strip()
            if bullet and (items or indent < 4):
                marker = len(bullet.group(1))
                while items and marker < items[-1][0]:
                    items.pop()
                current = Entry("item", len(items), section, bullet.group(3), number)
                items.append((marker + 1 + len(bullet.group(2)), current))
                entries.append(current)
            elif current is not None and not blank:
                current.text += " " + text  # the paragraph goes on
            elif items and indent >= items[0][0]:
                # A later paragraph of an item, the innermost it is indented
                # under: after the items in it, a paragraph of its own.
                while indent < items[-1][0]:
                    items.pop()
                item = items[-1][1]
                if entries[-1] is item:
                    item.text += " " + text
                else:
                    current = Entry("more", item.level, section, text, number)
                    entries.append(current)
            else:
                items = []
                current = Entry("para", 0, section, text, number)
                entries.append(current)
            section_used = True
            blank = False
        if strict and not section_used:
            self.refuse(section_line, "### %s has nothing under it" % section)

    def release(self, version):
        for release in self.releases:
            if release.version == version:
                return release
        return None


# --- Inline Markdown ---------------------------------------------------------


def _closing_bracket(text, start):
    """The index of the ] that closes the [ at start, or -1."""
    depth = 0
    i = start
    while i < len(text):
        c = text[i]
        if c == "\\":
            i += 2
            continue
        if c == "`":
            run = _backtick_run(text, i)
            end = _code_end(text, i + run, run)
            i = end + run if end >= 0 else i + run
            continue
        if c == "[":
            depth += 1
        elif c == "]":
            depth -= 1
            if depth == 0:
                return i
        i += 1
    return -1


def _closing_paren(text, start):
    depth = 0
    i = start
    while i < len(text):
        c = text[i]
        if c == "\\":
            i += 2
            continue
        if c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
            if depth == 0:
                return i
        i += 1
    return -1


def _backtick_run(text, i):
    j = i
    while j < len(text) and text[j] == "`":
        j += 1
    return j - i


def _code_end(text, start, run):
    """Where a code span opened by run backticks closes, or -1."""
    i = start
    while True:
        i = text.find("`" * run, i)
        if i < 0:
            return -1
        if _backtick_run(text, i) == run:
            return i
        i += _backtick_run(text, i)


def inline(text, references, used=None):
    """The text's pieces: ("text", s) and ("code", s), its links as their
    text. Labels of link references it uses are added to used."""
    pieces = []
    plain = []

    def flush():
        if plain:
            pieces.append(("text", "".join(plain)))
            del plain[:]

    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text) and text[i + 1] in PUNCTUATION:
            plain.append(text[i + 1])
            i += 2
            continue
        if c == "`":
            run = _backtick_run(text, i)
            end = _code_end(text, i + run, run)
            if end < 0:
                plain.append("`" * run)
                i += run
                continue
            code = text[i + run:end]
            if code.startswith(" ") and code.endswith(" ") and code.strip(" "):
                code = code[1:-1]
            flush()
            pieces.append(("code", code))
            i = end + run
            continue
        if c == "[":
            close = _closing_bracket(text, i)
            if close > 0:
                label = text[i + 1:close]
                after = close + 1
                end = None
                if text.startswith("(", after):
                    paren = _closing_paren(text, after)
                    if paren > 0:
                        end = paren + 1
                elif text.startswith("[", after):
                    other = text.find("]", after)
                    if other > 0:
                        name = text[after + 1:other] or label
                        if label_key(name) in references:
                            end = other + 1
                            if used is not None:
                                used.add(label_key(name))
                elif label_key(label) in references:
                    end = after
                    if used is not None:
                        used.add(label_key(label))
                if end is not None:
                    flush()
                    pieces.extend(inline(label, references, used))
                    i = end
                    continue
        if c == "<":
            link = AUTOLINK.match(text, i)
            if link:
                plain.append(link.group(1))
                i = link.end()
                continue
        plain.append(c)
        i += 1
    flush()
    return pieces


def plain_text(text, references):
    words = "".join(piece for _, piece in inline(text, references))
    return re.sub(r"[ \t]+", " ", words).strip()


def xml_escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def xml_text(text, references):
    out = []
    for kind, piece in inline(text, references):
        # AppStream takes no address in a description, even in code, and
        # knows one by its scheme: without it, it is a name to read.
        piece = xml_escape(re.sub(r"(?i)\b(?:https?|ftp)://", "", piece))
        out.append("<code>%s</code>" % piece if kind == "code" else piece)
    return re.sub(r"[ \t]+", " ", "".join(out)).strip()


# --- What it gives -----------------------------------------------------------


def release_notes(changelog, release, shown_version, local):
    """RELEASE-NOTES.md: the release's section as written, under a title of
    its own, and the link references it uses."""
    lines = ["# Tessaloom " + shown_version, ""]
    if local:
        lines += ["A local build of uncommitted changes, not a release.", ""]
    lines.append("Released %s." % release.date)
    lines += [text for _, text in release.body]
    used = set()
    for entry in release.entries:
        inline(entry.text, changelog.references, used)
    if used:
        if lines[-1].strip():
            lines.append("")
        lines += [line for key, line in changelog.references.items() if key in used]
    return "\n".join(lines) + "\n"


DAYS = ("Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun")
MONTHS = ("Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec")


def debian_stamp(date, earlier):
    """The day at noon, less a minute for each later release of the same day
    (newer entries must be later)."""
    day = datetime.date.fromisoformat(date)
    at = datetime.datetime(day.year, day.month, day.day, 12) - datetime.timedelta(minutes=earlier)
    return "%s, %d %s %d %02d:%02d:00 +0000" % (
        DAYS[at.weekday()], at.day, MONTHS[at.month - 1], at.year, at.hour, at.minute)


def debian_item(text, level, marked):
    """One item: "  * " (nested: "    - ", "      + ") and the words,
    wrapped; unmarked, a later paragraph of the item."""
    lead = " " * (2 + 2 * level) + ("*-+"[level % 3] if marked else " ")
    more = " " * len(lead)
    lines = []
    line = lead
    for word in text.split(" "):
        if len((line + " " + word).encode("utf-8")) > WIDTH and line not in (lead, more):
            lines.append(line)
            line = more
        line += " " + word
    lines.append(line)
    return "\n".join(lines) + "\n"


def debian_changelog(changelog, maintainer, first_version):
    """Each release newest first, in Debian's format: the introduction's
    paragraphs, then each kind of change's items headed "Added: " and so on."""
    entries = []
    earlier = 0
    for index, release in enumerate(changelog.releases):
        if index and release.date == changelog.releases[index - 1].date:
            earlier += 1
        else:
            earlier = 0
        items = ""
        for entry in release.entries:
            text = entry.text
            if entry.section and entry.level == 0 and entry.kind != "more":
                text = entry.section + ": " + text
            items += debian_item(plain_text(text, changelog.references), entry.level,
                                 entry.kind != "more")
        version = first_version if index == 0 else release.version
        entries.append("tessaloom (%s) unstable; urgency=medium\n\n%s\n -- %s  %s\n" % (
            version, items, maintainer, debian_stamp(release.date, earlier)))
    return "\n".join(entries)


def metainfo_releases(changelog):
    """<release> elements of every release, newest first, each with its notes
    in AppStream's markup: paragraphs, and lists (nested items flattened,
    as AppStream has no nested lists). The part for packagers and builders
    is left out; a release with nothing else has no description."""
    out = []
    for release in changelog.releases:
        entries = [entry for entry in release.entries if entry.section != BUILDERS]
        if not entries:
            out.append('    <release version="%s" date="%s"/>' % (release.version, release.date))
            continue
        out.append('    <release version="%s" date="%s">' % (release.version, release.date))
        out.append("      <description>")
        in_list = False
        section = None
        for entry in entries:
            if entry.section != section:
                if in_list:
                    out.append("        </ul>")
                    in_list = False
                section = entry.section
                out.append("        <p>%s:</p>" % section)
            listed = entry.kind != "para"
            if listed and not in_list:
                out.append("        <ul>")
                in_list = True
            elif not listed and in_list:
                out.append("        </ul>")
                in_list = False
            text = xml_text(entry.text, changelog.references)
            if listed:
                out.append("          <li>%s</li>" % text)
            else:
                out.append("        <p>%s</p>" % text)
        if in_list:
            out.append("        </ul>")
        out.append("      </description>")
        out.append("    </release>")
    return "\n".join(out) + "\n"


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser = argparse.ArgumentParser(prog="changelog", description=__doc__.split("\n\n")[0])
    parser.add_argument("--changelog", default=os.path.join(root, "CHANGELOG.md"))
    parser.add_argument("--cmakelists", default=os.path.join(root, "CMakeLists.txt"))
    commands = parser.add_subparsers(dest="command", metavar="COMMAND")
    commands.required = True
    command = commands.add_parser("version", help="the version")
    command.add_argument("--local", action="store_true", help="of a local build: <version>+local")
    command = commands.add_parser("date", help="a release's date")
    command.add_argument("release", nargs="?", metavar="VERSION")
    commands.add_parser("releases", help="every release, newest first: VERSION DATE")
    command = commands.add_parser("notes", help="a release's RELEASE-NOTES.md")
    command.add_argument("--local", action="store_true", help="of a local build of the version")
    command.add_argument("release", nargs="?", metavar="VERSION")
    command = commands.add_parser("debian", help="the Debian changelog")
    command.add_argument("--maintainer", required=True)
    command.add_argument("--local", action="store_true", help="of a local build of the version")
    commands.add_parser("metainfo", help="the metainfo's <release> elements")
    args = parser.parse_args(argv)

    try:
        version, version_line = read_version(args.cmakelists)
        changelog = Changelog(args.changelog)
        newest = changelog.releases[0] if changelog.releases else None
        if not changelog.release(version):
            raise Refused(shown(args.cmakelists), version_line,
                          "version %s has no release in %s: '## [%s] - YYYY-MM-DD'"
                          % (version, changelog.path, version))
        if newest.version != version:
            raise Refused(changelog.path, newest.line, "release %s is newer than the version, "
                          "%s in %s" % (newest.version, version, shown(args.cmakelists)))
        build_version = version + "+local" if getattr(args, "local", False) else version
        asked = getattr(args, "release", None) or version
        release = changelog.release(asked)
        if not release:
            print("changelog: %s has no release %s" % (changelog.path, asked), file=sys.stderr)
            return 1
    except Refused as refused:
        print(refused, file=sys.stderr)
        return 1
    except OSError as error:
        print("%s: %s" % (error.filename, error.strerror), file=sys.stderr)
        return 1

    if args.command == "version":
        out = build_version + "\n"
    elif args.command == "date":
        out = release.date + "\n"
    elif args.command == "releases":
        out = "".join("%s %s\n" % (r.version, r.date) for r in changelog.releases)
    elif args.command == "notes":
        title = build_version if release is newest else release.version
        out = release_notes(changelog, release, title, args.local and release is newest)
    elif args.command == "debian":
        out = debian_changelog(changelog, args.maintainer, build_version)
    else:
        out = metainfo_releases(changelog)
    sys.stdout.buffer.write(out.encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
