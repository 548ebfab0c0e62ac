#!/usr/bin/env python3
"""scripts/lib/changelog.py, the one reader of CHANGELOG.md: what it makes of
tests/changelog/CHANGELOG.md (brackets, code spans, links, nested lists,
two releases on one day, [Unreleased]) against the files beside it, a
table of items in each rendering, the version read without cmark, and the
changelogs it must refuse, each naming its line.
Usage: changelog_test.py (python3 -m unittest works too)"""
import calendar
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

TESTS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(TESTS)
SCRIPT = os.path.join(ROOT, "scripts", "lib", "changelog.py")
FIXTURES = os.path.join(TESTS, "changelog")
MAINTAINER = "A Maintainer <a@example.org>"


def run(changelog, cmakelists, *args, cwd=None):
    done = subprocess.run([sys.executable, SCRIPT, "--changelog", changelog,
                           "--cmakelists", cmakelists] + list(args), cwd=cwd,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8")


class Fixture(unittest.TestCase):
    """The fixture's releases, in every form the build and the release use."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.cmakelists = os.path.join(self.folder, "CMakeLists.txt")
        with open(self.cmakelists, "w") as f:
            f.write("cmake_minimum_required(VERSION 3.18)\n"
                    "project(Tessaloom\n        VERSION 2.1.0 LANGUAGES CXX)\n")
        self.changelog = os.path.join(FIXTURES, "CHANGELOG.md")

    def tearDown(self):
        shutil.rmtree(self.folder)

    def output(self, *args):
        status, out, err = run(self.changelog, self.cmakelists, *args)
        self.assertEqual((status, err), (0, ""), args)
        return out

    def expected(self, name):
        with open(os.path.join(FIXTURES, name), encoding="utf-8") as f:
            return f.read()

    def test_outputs_match_the_expected_files(self):
        cases = [
            (["debian", "--maintainer", MAINTAINER], "debian"),
            (["notes", "--local"], "RELEASE-NOTES.md"),
            (["metainfo"], "releases.xml"),
        ]
        for args, name in cases:
            with self.subTest(name):
                self.assertEqual(self.output(*args), self.expected(name))

    def test_version_dates_and_releases(self):
        cases = [
            (["version"], "2.1.0\n"),
            (["version", "--local"], "2.1.0+local\n"),
            (["date"], "2027-03-01\n"),
            (["date", "2.0.0"], "2027-02-14\n"),
            (["releases"], "2.1.0 2027-03-01\n2.0.1 2027-02-14\n2.0.0 2027-02-14\n"),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                self.assertEqual(self.output(*args), expected)
        status, out, err = run(self.changelog, self.cmakelists, "notes", "9.9.9")
        self.assertEqual((status, out), (1, ""))
        self.assertIn("has no release 9.9.9", err)

    def test_notes_of_an_earlier_release_are_its_section_as_written(self):
        # The last release ends where the link references begin; none of
        # them is used, so none follows.
        self.assertEqual(self.output("notes", "2.0.0"),
                         "# Tessaloom 2.0.0\n\nReleased 2027-02-14.\n\n### Removed\n\n"
                         "- Something removed, on the day of 2.0.1.\n\n")
        # --local names only a build of the version itself.
        self.assertTrue(self.output("notes", "--local", "2.0.1").startswith(
            "# Tessaloom 2.0.1\n\nReleased 2027-02-14.\n"))

    def test_debian_changelog_reads_as_one_entry_per_release(self):
        if not shutil.which("dpkg-parsechangelog"):
            self.skipTest("no dpkg-parsechangelog")
        path = os.path.join(self.folder, "changelog")
        with open(path, "w", encoding="utf-8") as f:
            f.write(self.output("debian", "--maintainer", MAINTAINER, "--local"))
        # Each release at noon of its day, the earlier of one day a minute before.
        expected = [("2.1.0+local", (2027, 3, 1, 12, 0)), ("2.0.1", (2027, 2, 14, 12, 0)),
                    ("2.0.0", (2027, 2, 14, 11, 59))]
        for offset, (version, time) in enumerate(expected):
            found = []
            for field in ("Version", "Timestamp"):
                out = subprocess.run(["dpkg-parsechangelog", "-l", path, "--offset", str(offset),
                                      "--count", "1", "-S", field],
                                     stdout=subprocess.PIPE, check=True, timeout=60).stdout
                found.append(out.decode().strip())
            self.assertEqual(found, [version, str(calendar.timegm(time + (0, 0, 0)))])

    def test_the_part_for_packagers_is_left_out_of_the_metainfo_alone(self):
        note = "A note for those who build it"
        self.assertNotIn(note, self.output("metainfo"))
        self.assertIn(note, self.output("notes"))
        self.assertIn(note, self.output("debian", "--maintainer", MAINTAINER))
        # A release with nothing else to say has no description at all,
        # rather than an empty one.
        changelog, cmakelists = write_project(self.folder, BASE.replace(
            "- The first.", "### For packagers and builders\n\n- Only for them."))
        status, out, err = run(changelog, cmakelists, "metainfo")
        self.assertEqual((status, err), (0, ""))
        self.assertIn("<li>A fix.</li>", out)
        self.assertTrue(out.endswith('    <release version="1.0.0" date="2027-01-01"/>\n'), out)

    def test_metainfo_is_valid_appstream(self):
        releases = self.output("metainfo")
        ElementTree.fromstring("<releases>%s</releases>" % releases)
        if not shutil.which("appstreamcli"):
            self.skipTest("no appstreamcli")
        with open(os.path.join(ROOT, "data", "tessaloom.metainfo.xml.in"), encoding="utf-8") as f:
            text = f.read()
        for name, value in [("TESSALOOM_APP_ID", "io.github.tessaloom.Tessaloom"),
                            ("TESSALOOM_DEVELOPER_ID", "io.github.tessaloom"),
                            ("TESSALOOM_METAINFO_LINKS", ""),
                            ("TESSALOOM_METAINFO_SCREENSHOTS", ""),
                            ("TESSALOOM_METAINFO_RELEASES", releases.strip())]:
            text = text.replace("@%s@" % name, value)
        path = os.path.join(self.folder, "io.github.tessaloom.Tessaloom.metainfo.xml")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        check = subprocess.run(["sh", os.path.join(TESTS, "package", "metainfo-check"), path, ""],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        self.assertEqual(check.returncode, 0, check.stdout.decode())


BASE = """# Changelog

## [1.1.0] - 2027-01-02

### Fixed

- A fix.

## [1.0.0] - 2027-01-01

- The first.
"""


def write_project(folder, changelog, project="project(Tessaloom VERSION 1.1.0)"):
    paths = {}
    for file, text in [("CHANGELOG.md", changelog),
                       ("CMakeLists.txt", "cmake_minimum_required(VERSION 3.18)\n" + project + "\n")]:
        paths[file] = os.path.join(folder, file)
        with open(paths[file], "wb") as f:
            f.write(text.encode("utf-8", "surrogateescape"))
    return paths["CHANGELOG.md"], paths["CMakeLists.txt"]


# What an item of 1.1.0 (under '### Fixed', with 1.0.0 below it and the
# link references after it) becomes: its Debian changelog lines, its
# metainfo lines, and the link references its release notes take. The
# first cases each broke the hand-written reader this one replaced.
RENDERED = [
    ("a bracket that never closes, with a release below it",
     "- Values in [0, 1) and [a.", [],
     ["  * Fixed: Values in [0, 1) and [a."],
     ["<li>Values in [0, 1) and [a.</li>"], []),
    ("nested items, and paragraphs after them and right after the first",
     "- One:\n\n  more of one.\n  - two\n    - three\n\n  After two.\n- Four.", [],
     ["  * Fixed: One: more of one.", "    - two", "      + three", "    After two.",
      "  * Fixed: Four."],
     ["<li>One: more of one.</li>", "<li>two</li>", "<li>three</li>", "<li>After two.</li>",
      "<li>Four.</li>"], []),
    ("code spans: a backtick, markup and an address in one",
     "- Code `` a`b ``, `1 < 2 & [x](y)` and `https://example.org/x`.", [],
     ["  * Fixed: Code a`b, 1 < 2 & [x](y) and https://example.org/x."],
     ["<li>Code <code>a`b</code>, <code>1 &lt; 2 &amp; [x](y)</code> and "
      "<code>example.org/x</code>.</li>"], []),
    ("links of every kind: their text, with no address in the metainfo",
     "- See [the guide][Guide], [Shortcut], [full][], [inline](https://x.org), "
     "<https://example.org/auto>, <me@example.org>, [nothing] and \\[escaped].",
     ["[guide]: https://example.org/guide", "[shortcut]: https://example.org/s",
      "[full]: https://example.org/f", "[unused]: https://example.org/u"],
     ["  * Fixed: See the guide, Shortcut, full, inline, https://example.org/auto,",
      "    me@example.org, [nothing] and [escaped]."],
     ["<li>See the guide, Shortcut, full, inline, example.org/auto, me@example.org, "
      "[nothing] and [escaped].</li>"],
     ["[guide]: https://example.org/guide", "[shortcut]: https://example.org/s",
      "[full]: https://example.org/f"]),
    ("a link reference the release below uses is not this one's",
     "- A fix.", ["[1.0.0]: https://example.org/first"],
     ["  * Fixed: A fix."], ["<li>A fix.</li>"], []),
    ("entities and escapes as the characters they stand for",
     "- 3 &times; 4 &amp; \\*not emphasis\\*, a_b_c and 2 * 3 * 4.", [],
     ["  * Fixed: 3 × 4 & *not emphasis*, a_b_c and 2 * 3 * 4."],
     ["<li>3 × 4 &amp; *not emphasis*, a_b_c and 2 * 3 * 4.</li>"], []),
]


class Renderings(unittest.TestCase):
    def test_each_item_in_each_rendering(self):
        for what, notes, references, debian, metainfo, used in RENDERED:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                text = BASE.replace("- A fix.", notes).replace(
                    "- The first.", "- The first, [1.0.0].")
                if references:
                    text += "\n" + "\n".join(references) + "\n"
                changelog, cmakelists = write_project(folder, text)
                outputs = {}
                for args in (["debian", "--maintainer", MAINTAINER], ["metainfo"], ["notes"]):
                    status, out, err = run(changelog, cmakelists, *args)
                    self.assertEqual((status, err), (0, ""), args)
                    outputs[args[0]] = out
                # Both releases, each with its own notes.
                self.assertEqual(outputs["debian"].count(" unstable; urgency=medium"), 2)
                self.assertIn("  * The first, ", outputs["debian"])
                first = outputs["debian"].split("\n\n")[1].split("\n")
                self.assertEqual(first, debian)
                found = [line.strip() for line in outputs["metainfo"].split("</ul>")[0].split("\n")
                         if line.strip().startswith("<li>")]
                self.assertEqual(found, metainfo)
                # The release notes: the section as written, then the link
                # references it uses, in the file's order.
                self.assertIn(notes + "\n", outputs["notes"])
                tail = outputs["notes"].split(notes + "\n")[1].strip("\n")
                self.assertEqual(tail.split("\n") if tail else [], used)

    def test_only_what_needs_the_notes_needs_cmark(self):
        # A PATH without cmark (nor anything else): the version, the dates
        # and the releases come from the headings alone, as the build's
        # configure and the cross builds ask them.
        with tempfile.TemporaryDirectory() as folder:
            changelog, cmakelists = write_project(folder, BASE)
            env = dict(os.environ, PATH=folder)
            for args, expected in [(["version"], "1.1.0\n"), (["date", "1.0.0"], "2027-01-01\n"),
                                   (["releases"], "1.1.0 2027-01-02\n1.0.0 2027-01-01\n")]:
                done = subprocess.run([sys.executable, SCRIPT, "--changelog", changelog,
                                       "--cmakelists", cmakelists] + args, env=env,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
                self.assertEqual((done.returncode, done.stdout.decode(), done.stderr), (0, expected, b""))
            done = subprocess.run([sys.executable, SCRIPT, "--changelog", changelog,
                                   "--cmakelists", cmakelists, "metainfo"], env=env,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
            self.assertEqual((done.returncode, done.stdout), (1, b""))
            self.assertIn("cmark", done.stderr.decode())
            self.assertIn("scripts/install-deps", done.stderr.decode())


# What is wrong, the edit of BASE that makes it so (text, replaced by) or the
# whole project() line, the file and line the refusal names, a part of its
# message, and whether `version` (the release headings alone, read without
# Markdown) refuses it too: the rest only the notes' readers do.
REFUSED = [
    ("missing date", ("## [1.1.0] - 2027-01-02", "## [1.1.0]"), "CHANGELOG.md", 3,
     "release 1.1.0 has no date", True),
    ("date without its dash", ("## [1.1.0] - 2027-01-02", "## [1.1.0] 2027-01-02"),
     "CHANGELOG.md", 3, "'## [1.1.0] - YYYY-MM-DD'", True),
    ("bad version", ("[1.1.0]", "[1.1]"), "CHANGELOG.md", 3, "'1.1' is not a version", True),
    ("version with a leading zero", ("[1.1.0]", "[1.01.0]"), "CHANGELOG.md", 3,
     "'1.01.0' is not a version", True),
    ("no such day", ("2027-01-02", "2027-02-30"), "CHANGELOG.md", 3, "'2027-02-30' is not a date",
     True),
    ("date in another form", ("2027-01-02", "2 Jan 2027"), "CHANGELOG.md", 3, "is not a date", True),
    ("heading without brackets", ("## [1.1.0] - 2027-01-02", "## 1.1.0 - 2027-01-02"),
     "CHANGELOG.md", 3, "a release's heading is", True),
    ("duplicate version", ("## [1.0.0] - 2027-01-01", "## [1.1.0] - 2027-01-01"),
     "CHANGELOG.md", 9, "release 1.1.0 again (the first is on line 3)", True),
    ("older release above", ("## [1.0.0] - 2027-01-01", "## [1.2.0] - 2027-01-01"),
     "CHANGELOG.md", 9, "release 1.2.0 below 1.1.0", True),
    ("older release dated later", ("2027-01-01", "2027-01-03"), "CHANGELOG.md", 9,
     "release 1.0.0 of 2027-01-03 is older than 1.1.0 of 2027-01-02", True),
    ("[Unreleased] below a release", ("## [1.0.0]", "## [Unreleased]\n\n## [1.0.0]"),
     "CHANGELOG.md", 9, "[Unreleased] comes first", True),
    ("[Unreleased] with a date", ("## [1.1.0]", "## [Unreleased] - 2027-01-03\n\n## [1.1.0]"),
     "CHANGELOG.md", 3, "[Unreleased] has no date", True),
    ("not UTF-8", ("A fix.", "A fix \udcff."), "CHANGELOG.md", 7, "not UTF-8", True),
    ("an empty file", ("", None), "CHANGELOG.md", 1, "the file is empty", True),
    ("a release newer than the version", "project(Tessaloom VERSION 1.0.0)", "CHANGELOG.md", 3,
     "release 1.1.0 is newer than the version, 1.0.0", True),
    ("a version without its release", "project(Tessaloom VERSION 1.2.0)", "CMakeLists.txt", 2,
     "version 1.2.0 has no release in", True),
    ("a bad version in project()", "project(Tessaloom VERSION 1.1)", "CMakeLists.txt", 2,
     "'1.1' is not a version", True),
    ("no version in project()", "project(Tessaloom LANGUAGES CXX)", "CMakeLists.txt", 2,
     "project() names no VERSION", True),
    # The file's structure, as cmark reads it.
    ("text before the first heading", ("# Changelog", "Our changes.\n\n# Changelog"),
     "CHANGELOG.md", 1, "text before the first heading", False),
    ("no title", ("# Changelog\n\n", ""), "CHANGELOG.md", 1, "text before the first heading",
     False),
    ("second title", ("## [1.0.0]", "# Old\n\n## [1.0.0]"), "CHANGELOG.md", 9,
     "a second title (the first is on line 1)", False),
    ("heading above the releases", ("## [1.1.0]", "### Added\n\n## [1.1.0]"), "CHANGELOG.md", 3,
     "a heading before the first release", False),
    ("release heading underlined", ("## [1.0.0] - 2027-01-01", "[1.0.0] - 2027-01-01\n---"),
     "CHANGELOG.md", 9, "a release's heading is one line", False),
    ("release heading inside an item of the introduction",
     ("# Changelog\n", "# Changelog\n\n- An item\n  ## [Unreleased]\n"),
     "CHANGELOG.md", 4, "reads as a release's heading, but is inside something else", False),
    ("unknown kind of change", ("### Fixed", "### Fixes"), "CHANGELOG.md", 5,
     "only the kinds of change are headings", False),
    ("a kind of change after the part for packagers",
     ("### Fixed", "### For packagers and builders\n\n- A note.\n\n### Fixed"),
     "CHANGELOG.md", 9, "### For packagers and builders comes last", False),
    ("the part for packagers with nothing under it",
     ("- The first.", "- The first.\n\n### For packagers and builders"),
     "CHANGELOG.md", 13, "### For packagers and builders has nothing under it", False),
    ("deeper heading", ("- A fix.", "- A fix.\n\n#### Details"), "CHANGELOG.md", 9,
     "only the kinds of change are headings", False),
    ("kind of change with nothing under it", ("### Fixed", "### Added\n\n### Fixed"),
     "CHANGELOG.md", 5, "### Added has nothing under it", False),
    ("last kind of change with nothing under it", ("- The first.", "- The first.\n\n### Removed"),
     "CHANGELOG.md", 13, "### Removed has nothing under it", False),
    ("release without notes", ("\n- The first.", ""), "CHANGELOG.md", 9,
     "release 1.0.0 has no notes", False),
    ("text after the link references",
     ("- The first.", "- The first.\n\n[1.1.0]: https://x\n[1.0.0]: https://y\n\nMore."),
     "CHANGELOG.md", 16, "after the link references (from line 13) only more of them", False),
    ("a link reference with text right under it",
     ("- The first.", "- The first.\n\n[1.1.0]: https://x\nMore."),
     "CHANGELOG.md", 13, "a link reference takes a line of its own", False),
    ("a link reference on two lines",
     ("- The first.", "- The first.\n\n[1.1.0]: https://x\n  'Its title'"),
     "CHANGELOG.md", 14, "a link reference takes one line", False),
    # What the Debian changelog or the software centres cannot show.
    ("fenced code block, a heading inside it",
     ("- A fix.", "- A fix.\n\n```\n## [1.0.5] - 2027-01-01\n```"),
     "CHANGELOG.md", 9, "a code block", False),
    ("indented code block", ("- A fix.", "- A fix.\n\n      make"), "CHANGELOG.md", 9,
     "a code block", False),
    ("code block in an item", ("- A fix.", "- A fix:\n\n  ```\n  make\n  ```"),
     "CHANGELOG.md", 9, "a code block", False),
    ("HTML block", ("- A fix.", "<details>\n\n- A fix.\n\n</details>"), "CHANGELOG.md", 7,
     "HTML", False),
    ("quote", ("- A fix.", "> A fix."), "CHANGELOG.md", 7, "a quote", False),
    ("rule", ("- A fix.", "- A fix.\n\n***"), "CHANGELOG.md", 9, "a rule", False),
    ("numbered list", ("- A fix.", "1. A fix."), "CHANGELOG.md", 7, "a numbered list", False),
    ("item with no words", ("- A fix.", "- A fix.\n-\n- More."), "CHANGELOG.md", 8,
     "an item with no words of its own", False),
    ("emphasis", ("- A fix.", "- A *real*\n  fix."), "CHANGELOG.md", 7, "emphasis", False),
    ("strong emphasis", ("- A fix.", "- A fix.\n- Really\n  __so__."), "CHANGELOG.md", 9,
     "strong emphasis", False),
    ("inline HTML", ("- A fix.", "- A <b>fix</b>."), "CHANGELOG.md", 7, "HTML", False),
    ("image", ("- A fix.", "- A ![fix](fix.png)."), "CHANGELOG.md", 7, "an image", False),
    ("hard line break", ("- A fix.", "- A\\\n  fix."), "CHANGELOG.md", 7, "a hard line break",
     False),
]


class Refusals(unittest.TestCase):
    def test_each_bad_changelog_is_refused_naming_its_line(self):
        for what, edit, name, line, message, by_version in REFUSED:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                changelog = BASE
                project = "project(Tessaloom VERSION 1.1.0)"
                if isinstance(edit, tuple):
                    old, new = edit
                    changelog = "" if new is None else changelog.replace(old, new, 1)
                    self.assertTrue(new is None or changelog != BASE, "the edit changes nothing")
                else:
                    project = edit
                write_project(folder, changelog, project)
                refusing = [["debian", "--maintainer", MAINTAINER], ["metainfo"], ["notes"]]
                if by_version:
                    refusing.append(["version"])
                else:
                    self.assertEqual(run("CHANGELOG.md", "CMakeLists.txt", "version", cwd=folder),
                                     (0, "1.1.0\n", ""))
                for args in refusing:
                    # Named as given, relative to where it runs.
                    status, out, err = run("CHANGELOG.md", "CMakeLists.txt", *args, cwd=folder)
                    self.assertEqual((status, out), (1, ""), err)
                    self.assertTrue(err.startswith("%s:%d: " % (name, line)), err)
                    self.assertIn(message, err)
                    self.assertEqual(err.count("\n"), 1, err)

    def test_the_base_itself_is_read(self):
        # So each refusal above comes from its edit alone.
        with tempfile.TemporaryDirectory() as folder:
            changelog, cmakelists = write_project(folder, BASE)
            self.assertEqual(run(changelog, cmakelists, "releases"),
                             (0, "1.1.0 2027-01-02\n1.0.0 2027-01-01\n", ""))
            status, out, err = run(changelog, cmakelists, "metainfo")
            self.assertEqual((status, err), (0, ""))


if __name__ == "__main__":
    unittest.main()
