#!/usr/bin/env python3
"""scripts/lib/changelog.py, the one reader of CHANGELOG.md: what it makes of
tests/changelog/CHANGELOG.md (brackets, code spans, links, nested lists,
two releases on one day, [Unreleased]) against the files beside it, and the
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
        changelog = os.path.join(self.folder, "CHANGELOG.md")
        with open(changelog, "w") as f:
            f.write(BASE.replace("- The first.",
                                 "### For packagers and builders\n\n- Only for them."))
        with open(self.cmakelists, "w") as f:
            f.write("project(Tessaloom VERSION 1.1.0)\n")
        status, out, err = run(changelog, self.cmakelists, "metainfo")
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

# What is wrong, the edit of BASE that makes it so (text, replaced by) or the
# whole project() line, the file and line the refusal names, and a part of
# its message.
REFUSED = [
    ("missing date", ("## [1.1.0] - 2027-01-02", "## [1.1.0]"), "CHANGELOG.md", 3,
     "release 1.1.0 has no date"),
    ("date without its dash", ("## [1.1.0] - 2027-01-02", "## [1.1.0] 2027-01-02"),
     "CHANGELOG.md", 3, "'## [1.1.0] - YYYY-MM-DD'"),
    ("bad version", ("[1.1.0]", "[1.1]"), "CHANGELOG.md", 3, "'1.1' is not a version"),
    ("version with a leading zero", ("[1.1.0]", "[1.01.0]"), "CHANGELOG.md", 3,
     "'1.01.0' is not a version"),
    ("no such day", ("2027-01-02", "2027-02-30"), "CHANGELOG.md", 3, "'2027-02-30' is not a date"),
    ("date in another form", ("2027-01-02", "2 Jan 2027"), "CHANGELOG.md", 3, "is not a date"),
    ("heading without brackets", ("## [1.1.0] - 2027-01-02", "## 1.1.0 - 2027-01-02"),
     "CHANGELOG.md", 3, "a release's heading is"),
    ("duplicate version", ("## [1.0.0] - 2027-01-01", "## [1.1.0] - 2027-01-01"),
     "CHANGELOG.md", 9, "release 1.1.0 again (the first is on line 3)"),
    ("older release above", ("## [1.0.0] - 2027-01-01", "## [1.2.0] - 2027-01-01"),
     "CHANGELOG.md", 9, "release 1.2.0 below 1.1.0"),
    ("older release dated later", ("2027-01-01", "2027-01-03"), "CHANGELOG.md", 9,
     "release 1.0.0 of 2027-01-03 is older than 1.1.0 of 2027-01-02"),
    ("text before the first heading", ("# Changelog", "Our changes.\n# Changelog"),
     "CHANGELOG.md", 1, "text before the first heading"),
    ("no title", ("# Changelog\n\n", ""), "CHANGELOG.md", 1, "text before the first heading"),
    ("second title", ("## [1.0.0]", "# Old\n\n## [1.0.0]"), "CHANGELOG.md", 9,
     "a second title (the first is on line 1)"),
    ("heading above the releases", ("## [1.1.0]", "### Added\n\n## [1.1.0]"), "CHANGELOG.md", 3,
     "a heading before the first release"),
    ("unknown kind of change", ("### Fixed", "### Fixes"), "CHANGELOG.md", 5,
     "only the kinds of change are headings"),
    ("a kind of change after the part for packagers",
     ("### Fixed", "### For packagers and builders\n\n- A note.\n\n### Fixed"),
     "CHANGELOG.md", 9, "### For packagers and builders comes last"),
    ("the part for packagers with nothing under it",
     ("- The first.", "- The first.\n\n### For packagers and builders"),
     "CHANGELOG.md", 13, "### For packagers and builders has nothing under it"),
    ("deeper heading", ("- A fix.", "- A fix.\n\n#### Details"), "CHANGELOG.md", 9,
     "only the kinds of change are headings"),
    ("kind of change with nothing under it", ("### Fixed", "### Added\n\n### Fixed"),
     "CHANGELOG.md", 5, "### Added has nothing under it"),
    ("last kind of change with nothing under it", ("- The first.", "- The first.\n\n### Removed"),
     "CHANGELOG.md", 13, "### Removed has nothing under it"),
    ("release without notes", ("\n- The first.", ""), "CHANGELOG.md", 9,
     "release 1.0.0 has no notes"),
    ("fenced code block", ("- A fix.", "- A fix.\n\n```\n## [0.9.0] - 2026-01-01\n```"),
     "CHANGELOG.md", 9, "a fenced code block"),
    ("text after the link references",
     ("- The first.", "- The first.\n\n[1.1.0]: https://x\n[1.0.0]: https://y\n\nMore."),
     "CHANGELOG.md", 16, "after the link references (from line 13) only more of them"),
    ("[Unreleased] below a release", ("## [1.0.0]", "## [Unreleased]\n\n## [1.0.0]"),
     "CHANGELOG.md", 9, "[Unreleased] comes first"),
    ("[Unreleased] with a date", ("## [1.1.0]", "## [Unreleased] - 2027-01-03\n\n## [1.1.0]"),
     "CHANGELOG.md", 3, "[Unreleased] has no date"),
    ("not UTF-8", ("A fix.", "A fix \udcff."), "CHANGELOG.md", 7, "not UTF-8"),
    ("an empty file", ("", None), "CHANGELOG.md", 1, "the file is empty"),
    ("a release newer than the version", "project(Tessaloom VERSION 1.0.0)", "CHANGELOG.md", 3,
     "release 1.1.0 is newer than the version, 1.0.0"),
    ("a version without its release", "project(Tessaloom VERSION 1.2.0)", "CMakeLists.txt", 2,
     "version 1.2.0 has no release in"),
    ("a bad version in project()", "project(Tessaloom VERSION 1.1)", "CMakeLists.txt", 2,
     "'1.1' is not a version"),
    ("no version in project()", "project(Tessaloom LANGUAGES CXX)", "CMakeLists.txt", 2,
     "project() names no VERSION"),
]


class Refusals(unittest.TestCase):
    def test_each_bad_changelog_is_refused_naming_its_line(self):
        for what, edit, name, line, message in REFUSED:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                changelog = BASE
                project = "project(Tessaloom VERSION 1.1.0)"
                if isinstance(edit, tuple):
                    old, new = edit
                    changelog = "" if new is None else changelog.replace(old, new, 1)
                    self.assertTrue(new is None or changelog != BASE, "the edit changes nothing")
                else:
                    project = edit
                paths = {}
                for file, text in [("CHANGELOG.md", changelog),
                                   ("CMakeLists.txt", "cmake_minimum_required(VERSION 3.18)\n"
                                    + project + "\n")]:
                    paths[file] = os.path.join(folder, file)
                    with open(paths[file], "wb") as f:
                        f.write(text.encode("utf-8", "surrogateescape"))
                for args in (["version"], ["debian", "--maintainer", MAINTAINER], ["metainfo"]):
                    # Named as given, relative to where it runs.
                    status, out, err = run("CHANGELOG.md", "CMakeLists.txt", *args, cwd=folder)
                    self.assertEqual((status, out), (1, ""), err)
                    self.assertTrue(err.startswith("%s:%d: " % (name, line)), err)
                    self.assertIn(message, err)
                    self.assertEqual(err.count("\n"), 1, err)

    def test_the_base_itself_is_read(self):
        # So each refusal above comes from its edit alone.
        with tempfile.TemporaryDirectory() as folder:
            changelog = os.path.join(folder, "CHANGELOG.md")
            cmakelists = os.path.join(folder, "CMakeLists.txt")
            with open(changelog, "w") as f:
                f.write(BASE)
            with open(cmakelists, "w") as f:
                f.write("project(Tessaloom VERSION 1.1.0)\n")
            self.assertEqual(run(changelog, cmakelists, "releases"),
                             (0, "1.1.0 2027-01-02\n1.0.0 2027-01-01\n", ""))


if __name__ == "__main__":
    unittest.main()
