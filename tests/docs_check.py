#!/usr/bin/env python3
"""What the docs tell users, held to the program and the tree:

- every environment setting that the README, the manual page and the Linux
  archive's read-me give, in a command that starts the program, is run,
  and must start the program (closed by the frame probe after a few
  frames, status 0) or give the error line this file expects of it;
- the README's troubleshooting names every error line the program's
  sources can print (each `Error in CSDL::` call) and each line above;
- each relative link in the Markdown docs leads to a file that is there,
  and to a heading of it where it names one;
- the software centres' notes of 1.1.0 and later releases say nothing of
  BUILDINFO, CI or tests, which are for the changelog's part for
  packagers and builders.

Usage: docs_check.py [--program tessaloom --probe libframe_probe.so]
Without the program, the settings are not run (the rest still is)."""
import argparse
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SETTING_DOCS = ["README.md", "data/tessaloom.1", "data/linux/README.txt"]
PROGRAM = None
PROBE = None

# What each documented command does, by its settings: where it is run
# ("display": an X server of the test's own; "none": no display and no
# compositor), and the line it ends with (None: it starts, and ends with
# status 0 when closed). A command the docs give that is not here fails
# the check, so a new one comes with what it does.
EXPECTED = {
    frozenset(): [("display", None),
                  ("none", "Error in CSDL::Init : No available video device")],
    frozenset({"SDL_RENDER_DRIVER=software"}): [("display", None)],
    frozenset({"SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0"}):
        [("display", None)],
    frozenset({"SDL_VIDEODRIVER=x11"}): [("display", None),
                                        ("none", "Error in CSDL::Init : x11 not available")],
    frozenset({"SDL_VIDEODRIVER=wayland"}):
        [("none", "Error in CSDL::Init : wayland not available")],
    frozenset({"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software"}): [("none", None)],
}

# SDL 2.0.14 (Debian 11) says this on standard output where there is no
# /dev/dri; it is SDL's, not the program's.
SDL_NOISE = "The path /dev/dri/ cannot be opened or is not available"

# One or more NAME=value settings, then the program, as the docs write a
# command (the man page's roff escapes nothing in these).
COMMAND = re.compile(r"((?:\bSDL_[A-Z_]+=[A-Za-z0-9_]+[ \t]+)+)(?:\S*/)?tessaloom\b")
SETTING = re.compile(r"\bSDL_[A-Z_]+=")


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        return f.read()


def documented_commands():
    """{settings: [where they are written]}, and the settings the docs give
    without a command to run them."""
    commands, loose = {}, []
    for path in SETTING_DOCS:
        for number, line in enumerate(read(path).splitlines(), 1):
            covered = []
            for match in COMMAND.finditer(line):
                settings = frozenset(match.group(1).split())
                commands.setdefault(settings, []).append("%s:%d" % (path, number))
                covered.append(match.span(1))
            for match in SETTING.finditer(line):
                if not any(start <= match.start() < end for start, end in covered):
                    loose.append("%s:%d: %s" % (path, number, line.strip()))
    return commands, loose


class XServer:
    """Xvfb on a display number it picks itself."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen", "0",
             "640x480x24"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], 30)
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            self.close()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=30)


class Settings(unittest.TestCase):
    """Each documented command, run."""

    maxDiff = None

    @classmethod
    def setUpClass(cls):
        if PROGRAM is None:
            raise unittest.SkipTest("no --program given")
        cls.runtime = tempfile.mkdtemp()  # no compositor's socket in it
        cls.x = XServer() if shutil.which("Xvfb") else None

    @classmethod
    def tearDownClass(cls):
        if cls.x:
            cls.x.close()
        shutil.rmtree(cls.runtime)

    def run_program(self, settings, where):
        env = {key: value for key, value in os.environ.items()
               if not key.startswith("SDL_") and key not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update({"XDG_RUNTIME_DIR": self.runtime, "LD_PRELOAD": PROBE,
                    "PROBE_CLOSE_AFTER": "30",
                    "ASAN_OPTIONS": "verify_asan_link_order=0:detect_leaks=0:halt_on_error=1"})
        if where == "display":
            env["DISPLAY"] = self.x.display
        env.update(setting.split("=", 1) for setting in settings)
        done = subprocess.run([PROGRAM], env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=120)
        out = [line for line in done.stdout.decode("utf-8", "replace").splitlines()
               if line != SDL_NOISE]
        return done.returncode, out, done.stderr.decode("utf-8", "replace")

    def test_every_documented_setting_does_what_is_said(self):
        commands, loose = documented_commands()
        self.assertEqual(loose, [], "settings written without the command that runs them")
        self.assertEqual(sorted(sorted(s) for s in commands if s not in EXPECTED), [],
                         "documented, but this check does not know what they do")
        self.assertIn(frozenset({"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software"}),
                      commands, "the manual page's way to run without a window")
        for settings in [frozenset()] + sorted(commands, key=sorted):
            for where, line in EXPECTED[settings]:
                with self.subTest(settings=" ".join(sorted(settings)), where=where):
                    if where == "display" and self.x is None:
                        self.skipTest("no Xvfb")
                    status, out, err = self.run_program(settings, where)
                    if line is None:
                        self.assertEqual((status, out), (0, []), err)
                    else:
                        self.assertEqual((status, out), (1, [line]), err)


def section(text, title):
    start = text.index("\n## %s\n" % title)
    end = text.find("\n## ", start + 1)
    return text[start:end if end > 0 else len(text)]


class Troubleshooting(unittest.TestCase):
    maxDiff = None

    def test_it_names_every_error_line(self):
        table = section(read("README.md"), "Troubleshooting")
        calls = set()
        for folder, _, files in os.walk(os.path.join(ROOT, "src")):
            for name in files:
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    calls.update(re.findall(r'Fatal\("(CSDL::\w+)"\)', f.read()))
        self.assertGreaterEqual(len(calls), 8, "the sources' calls were not found")
        lines = sorted("Error in %s" % call for call in calls)
        lines += sorted({line for cases in EXPECTED.values() for _, line in cases if line})
        self.assertEqual([line for line in lines if line not in table], [])


def markdown_files():
    skip = {".git", "build", "dist", "node_modules"}
    for folder, folders, files in os.walk(ROOT):
        folders[:] = [f for f in folders if f not in skip and not f.startswith(".")]
        for name in files:
            if name.endswith(".md") and "tests" not in os.path.relpath(folder, ROOT).split(os.sep):
                yield os.path.join(folder, name)


def without_code(text):
    """The text with fenced blocks and code spans blanked."""
    text = re.sub(r"(?ms)^ {0,3}(```|~~~).*?^ {0,3}\1", "", text)
    return re.sub(r"(`+)(?:(?!\1).)+?\1", "", text)


def anchors(path):
    """The anchors GitHub gives the file's headings."""
    seen = {}
    found = set()
    for heading in re.findall(r"(?m)^#{1,6}[ \t]+(.*?)[ \t#]*$", without_code_fences(path)):
        slug = re.sub(r"[^\w\- ]", "", heading.replace("`", "").lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        found.add(slug if count == 0 else "%s-%d" % (slug, count))
    return found


def without_code_fences(path):
    with open(path, encoding="utf-8") as f:
        return re.sub(r"(?ms)^ {0,3}(```|~~~).*?^ {0,3}\1", "", f.read())


class Links(unittest.TestCase):
    def test_each_relative_link_resolves(self):
        broken = []
        checked = 0
        for path in markdown_files():
            with open(path, encoding="utf-8") as f:
                text = without_code(f.read())
            targets = re.findall(r"\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)", text)
            targets += re.findall(r"(?m)^ {0,3}\[[^\]]+\]:\s+(\S+)", text)
            for target in targets:
                if re.match(r"[A-Za-z][A-Za-z0-9+.-]*:", target):
                    continue  # an address, not a file here
                checked += 1
                file, _, anchor = target.partition("#")
                resolved = os.path.normpath(os.path.join(os.path.dirname(path), file)) \
                    if file else path
                where = "%s: %s" % (os.path.relpath(path, ROOT), target)
                if not os.path.exists(resolved):
                    broken.append(where + " (no such file)")
                elif anchor and resolved.endswith(".md") and anchor not in anchors(resolved):
                    broken.append(where + " (no such heading)")
        self.assertGreater(checked, 10, "no links were found")
        self.assertEqual(broken, [])


class SoftwareCentreNotes(unittest.TestCase):
    def test_notes_from_1_1_0_on_are_in_users_words(self):
        done = subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "lib", "changelog.py"),
                               "metainfo"], stdout=subprocess.PIPE, check=True, timeout=60)
        releases = ElementTree.fromstring(b"<releases>" + done.stdout + b"</releases>")
        words = re.compile(r"\bBUILDINFO\b|\bCI\b|\btest(s|ed|ing)?\b", re.I)
        found = []
        for release in releases:
            version = tuple(int(part) for part in release.get("version").split("."))
            text = " ".join(release.itertext())
            if version >= (1, 1, 0) and words.search(text):
                found.append("%s: %s" % (release.get("version"),
                                            [m.group(0) for m in words.finditer(text)]))
        self.assertEqual(found, [])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--program")
    parser.add_argument("--probe")
    args, rest = parser.parse_known_args()
    PROGRAM, PROBE = args.program, args.probe
    unittest.main(argv=[sys.argv[0]] + rest)
