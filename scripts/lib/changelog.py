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
Python 3.9 (Debian 11's) with its standard library is enough. version,
date and releases read only the release headings, line by line; notes,
debian and metainfo read the whole file with cmark (CommonMark's own
parser, `cmark --to xml`), and refuse what their text cannot show."""
import argparse
import datetime
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

KINDS = ("Added", "Changed", "Deprecated", "Removed", "Fixed", "Security")
# The last part of a release, for those who build and package it: kept in
# the release notes and the Debian changelog, left out of the software
# centres' notes (the metainfo), which users read.
BUILDERS = "For packagers and builders"
VERSION = re.compile(r"(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)")
# A release's heading, '## [1.2.0] - 2026-12-30', as a line of its own.
RELEASE_HEADING = re.compile(r" {0,3}##(?:[ \t]+(.*?))?[ \t#]*")
# The start of a link reference's line, '[label]:'; cmark says which are.
LINK_REFERENCE = re.compile(r" {0,3}\[(?:[^\[\]\\]|\\.)+\]:")
# The destination a link reference goes to cmark with, and its line number.
REFERENCE_MARKER = "changelog-reference:"
WIDTH = 78  # of the Debian changelog's lines, in bytes as dpkg's tools have always had it


class Refused(Exception):
    def __init__(self, path, line, what):
        super().__init__("%s:%d: %s" % (path, line, what))


class Missing(Exception):
    """What reads the notes cannot run: no fault of the file."""


class Entry:
    """A paragraph or a list item of a release: its words, as plain_text()
    and xml_text() take them."""

    def __init__(self, kind, level, section, pieces, line):
        self.kind = kind  # "para", "item", or "more" (an item's later paragraph)
        self.level = level  # 0 at the top, 1 for an item in an item, ...
        self.section = section  # "Added" and so on, or None above them
        self.pieces = pieces
        self.line = line


class Release:
    def __init__(self, version, date, line):
        self.version = version
        self.date = date
        self.line = line
        self.body = []  # its lines as written: (number, text)
        self.entries = []
        self.references = set()  # the lines of the link references its notes use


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


class Changelog:
    """The releases: with notes=False from their headings alone, read line
    by line; with notes=True with each release's notes, from cmark's tree
    of the whole file."""

    def __init__(self, path, notes=False):
        self.path = shown(path)
        self.lines = read_lines(path)
        self.releases = []  # newest first
        self.sections = []  # [Unreleased] (a Release of version None) and the releases
        self.references = []  # the link references: (line number, line as written)
        self.seen = {}  # each version's heading's line number
        if not "".join(self.lines).strip():
            self.refuse(max(len(self.lines), 1), "no title and no releases: the file is empty")
        headings = [n for n, line in enumerate(self.lines, 1) if RELEASE_HEADING.fullmatch(line)]
        if not notes:
            for number in headings:
                self._release_heading(number)
            return
        self._read_notes()
        # What the lines alone take for a release's heading must be one for
        # cmark too, or the two readings would name different releases.
        found = [section.line for section in self.sections]
        if found != headings:
            self.refuse(min(set(found) ^ set(headings)), "this line reads as a release's "
                        "heading, but is inside something else: a release's heading is a "
                        "line of its own")
        for release in self.releases:
            if not release.entries:
                self.refuse(release.line, "release %s has no notes" % release.version)

    def refuse(self, line, what):
        raise Refused(self.path, line, what)

    def _release_heading(self, number):
        text = RELEASE_HEADING.fullmatch(self.lines[number - 1]).group(1) or ""
        match = re.fullmatch(r"\[([^\]]*)\](.*)", text.strip())
        if not match:
            self.refuse(number, "a release's heading is '## [VERSION] - YYYY-MM-DD' "
                        "(or '## [Unreleased]'), not '## %s'" % text)
        label, rest = match.group(1).strip(), match.group(2).strip()
        if label.lower() == "unreleased":
            if rest:
                self.refuse(number, "[Unreleased] has no date")
            if self.sections:
                self.refuse(number, "[Unreleased] comes first, above every release")
            self.sections.append(Release(None, None, number))
            return self.sections[-1]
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
        if label in self.seen:
            self.refuse(number, "release %s again (the first is on line %d)"
                        % (label, self.seen[label]))
        self.seen[label] = number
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
        self.sections.append(release)
        return release

    def _read_notes(self):
        """The title, the introduction (which nothing reads), and under each
        release its kinds of change, paragraphs and list items, as cmark
        reads them. The link references are found by their lines: each
        goes to cmark with a destination that names it, so a link shows
        which one it uses."""
        text = list(self.lines)
        markers = {}  # a link reference's line number, by the destination it goes to cmark with
        for number, line in enumerate(self.lines, 1):
            reference = LINK_REFERENCE.match(line)
            if reference:
                marker = "%s%d" % (REFERENCE_MARKER, number)
                text[number - 1] = reference.group(0) + " " + marker
                markers[marker] = number
        defined = sorted(markers.values())
        blocks = list(cmark("\n".join(text) + "\n", self.path))

        # What cmark took as no block at all must be link references, one a
        # line (a title or an address on a line of its own would not be).
        covered = set()
        for block in blocks:
            first, last = lines_of(block)
            covered.update(range(first, last + 1))
        for number, line in enumerate(self.lines, 1):
            if number in defined and number in covered:
                self.refuse(number, "a link reference takes a line of its own, with a blank "
                            "line between it and the text below")
            if line.strip() and number not in covered and number not in defined:
                self.refuse(number, "a link reference takes one line: '[label]: address'")
        first_release = next((lines_of(block)[0] for block in blocks
                              if tag(block) == "heading" and block.get("level") == "2"), None)
        references_from = next((n for n in defined
                                if first_release is not None and n > first_release), None)
        self.references = [(n, self.lines[n - 1]) for n in defined]

        title = None
        kinds = KindsOfChange(self)  # of the release the blocks are under, or above them all
        for block in blocks:
            line = lines_of(block)[0]
            kind = tag(block)
            if title is None:
                if kind != "heading" or block.get("level") != "1":
                    self.refuse(line, "text before the first heading: the file starts with "
                                "a title, as '# Changelog'")
                title = line
                continue
            if references_from is not None and line > references_from:
                self.refuse(line, "after the link references (from line %d) only more of "
                            "them belong: this is text or a heading" % references_from)
            if kind not in ("heading", "paragraph", "list"):
                unshown(self, block, line)
            if kind == "heading" and block.get("level") in ("1", "2"):
                if block.get("level") == "1":
                    self.refuse(line, "a second title (the first is on line %d)" % title)
                if lines_of(block)[1] != line or not RELEASE_HEADING.fullmatch(
                        self.lines[line - 1]):
                    self.refuse(line, "a release's heading is one line: "
                                "'## [VERSION] - YYYY-MM-DD'")
                kinds.close()
                kinds = KindsOfChange(self, self._release_heading(line))
            elif kinds.release is None:
                if kind == "heading":
                    self.refuse(line, "a heading before the first release: the releases "
                                "are '## [VERSION] - YYYY-MM-DD'")
            elif kind == "heading":
                kinds.heading(block, line)
            else:
                kinds.entries(block, line, markers)
        if title is None:
            self.refuse(1, "text before the first heading: the file starts with a title, "
                        "as '# Changelog'")
        kinds.close()

        # Each section as written: its lines up to the next, or to the link
        # references after the last, less any link reference among them.
        ends = [section.line for section in self.sections[1:]]
        ends.append(references_from or len(self.lines) + 1)
        for section, end in zip(self.sections, ends):
            section.body = [(n, self.lines[n - 1]) for n in range(section.line + 1, end)
                            if n not in defined]

    def release(self, version):
        for release in self.releases:
            if release.version == version:
                return release
        return None


class KindsOfChange:
    """One release's blocks under its headings '### Added' and so on."""

    def __init__(self, changelog, release=None):
        self.changelog = changelog
        self.release = release
        self.section = None
        self.section_line = None
        self.used = True

    def close(self):
        if not self.used:
            self.changelog.refuse(self.section_line, "### %s has nothing under it" % self.section)

    def heading(self, block, line):
        name = "".join(block.itertext()).strip()
        if block.get("level") != "3" or name not in KINDS + (BUILDERS,):
            self.changelog.refuse(line, "under a release only the kinds of change are "
                                  "headings: '### ' and one of " + ", ".join(KINDS + (BUILDERS,)))
        if self.section == BUILDERS:
            self.changelog.refuse(line, "### %s comes last, after the kinds of change" % BUILDERS)
        self.close()
        self.section, self.section_line, self.used = name, line, False

    def entries(self, block, line, markers):
        self.used = True
        entries = self.release.entries
        if tag(block) == "paragraph":
            entries.append(Entry("para", 0, self.section, self.pieces(block, line, markers), line))
            return
        # A list: each item's first paragraph, its later ones, and the
        # lists in it one level down.
        def items(block, level):
            if block.get("type") != "bullet":
                self.changelog.refuse(lines_of(block)[0], "a numbered list, which the Debian "
                                      "changelog shows only as bullets: use '- '")
            for item in block:
                where = lines_of(item)[0]
                children = list(item)
                if not children or tag(children[0]) != "paragraph":
                    self.changelog.refuse(where, "an item with no words of its own")
                entry = None
                for child in children:
                    at = lines_of(child, where)[0]
                    if tag(child) == "list":
                        items(child, level + 1)
                    elif tag(child) != "paragraph":
                        unshown(self.changelog, child, at)
                    elif entry is not None and entries[-1] is entry:
                        # A second paragraph right after the first reads as
                        # more of it.
                        entry.pieces += [("text", " ")] + self.pieces(child, at, markers)
                    else:
                        entry = Entry("item" if entry is None else "more", level, self.section,
                                      self.pieces(child, at, markers), at)
                        entries.append(entry)
        items(block, 0)

    def pieces(self, paragraph, line, markers):
        """The paragraph's words: ("text", s) and ("code", s), each link as
        its text; a link reference it uses is kept for the release notes."""
        pieces = []

        def walk(node, line):
            for child in node:
                kind = tag(child)
                at = lines_of(child, line)[0]
                if kind == "text":
                    pieces.append(("text", child.text or ""))
                elif kind == "softbreak":
                    pieces.append(("text", " "))
                elif kind == "code":
                    pieces.append(("code", child.text or ""))
                elif kind == "link":
                    if child.get("destination") in markers:
                        self.release.references.add(markers[child.get("destination")])
                    walk(child, at)
                else:
                    unshown(self.changelog, child, at)
        walk(paragraph, line)
        # cmark cuts text at characters that might be markup: whole again,
        # an address in it is one piece.
        merged = []
        for kind, piece in pieces:
            if merged and kind == "text" and merged[-1][0] == "text":
                merged[-1] = ("text", merged[-1][1] + piece)
            else:
                merged.append((kind, piece))
        return merged


# What cmark reads and the Debian changelog or the software centres cannot
# show, named as its writer knows it.
UNSHOWN = {
    "code_block": "a code block (fenced, or indented by four spaces)",
    "html_block": "HTML",
    "block_quote": "a quote ('> ')",
    "thematic_break": "a rule ('---' and the like)",
    "heading": "a heading in a list item",
    "emph": "emphasis ('*' or '_' around words; '\\*' is a * as it is)",
    "strong": "strong emphasis ('**' or '__' around words)",
    "image": "an image",
    "html_inline": "HTML (a tag such as <b>)",
    "linebreak": "a hard line break (two spaces or a backslash at the end of a line)",
}


def unshown(changelog, node, line):
    changelog.refuse(line, UNSHOWN.get(tag(node), "<%s>" % tag(node)) + ", which the Debian "
                     "changelog and the software centres cannot show: say it in words, or "
                     "as `code`")


# --- cmark's tree ------------------------------------------------------------


def cmark(text, path):
    """The top-level blocks of cmark's tree of the text, with the lines
    they come from (--sourcepos)."""
    program = shutil.which("cmark")
    if not program:
        raise Missing("changelog: cmark, the CommonMark parser that reads the notes, is not "
                      "installed: install it (Debian's package cmark; scripts/install-deps "
                      "run does)")
    done = subprocess.run([program, "--to", "xml", "--sourcepos"], input=text.encode("utf-8"),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if done.returncode != 0:
        raise Missing("changelog: cmark failed on %s: %s"
                      % (path, done.stderr.decode("utf-8", "replace").strip()))
    return ElementTree.fromstring(done.stdout)


def tag(node):
    return node.tag.rpartition("}")[2]


def lines_of(node, default=None):
    """The first and last line a node comes from (a blank line that ends a
    list counts as its last)."""
    found = re.match(r"(\d+):\d+-(\d+):\d+", node.get("sourcepos") or "")
    if not found:
        return default, default
    return int(found.group(1)), int(found.group(2))


def plain_text(pieces):
    words = "".join(piece for _, piece in pieces)
    return re.sub(r"[ \t]+", " ", words).strip()


def xml_escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def xml_text(pieces):
    out = []
    for kind, piece in pieces:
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
    if release.references:
        if lines[-1].strip():
            lines.append("")
        lines += [line for number, line in changelog.references if number in release.references]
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
            pieces = entry.pieces
            if entry.section and entry.level == 0 and entry.kind != "more":
                pieces = [("text", entry.section + ": ")] + pieces
            items += debian_item(plain_text(pieces), entry.level,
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
            text = xml_text(entry.pieces)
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
        changelog = Changelog(args.changelog,
                              notes=args.command in ("notes", "debian", "metainfo"))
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
    except (Refused, Missing) as refused:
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
