#!/usr/bin/env python3
"""scripts/lib/presets.py, which gives CMake before 3.21 the presets' own
settings: a small presets file of its own, read through the shell as
scripts/test reads it (inherits, macros, quoting), and every preset of the
tree's CMakePresets.json resolved."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
READER = os.path.join(HERE, "..", "scripts", "lib", "presets.py")
PRESETS = os.path.join(HERE, "..", "CMakePresets.json")

FIXTURE = {
    "version": 3,
    "configurePresets": [
        {"name": "base", "hidden": True, "binaryDir": "${sourceDir}/out/${presetName}",
         "cacheVariables": {"KEPT": "base", "OVERRIDDEN": "base", "FROM_ENV": "$env{PRESETS_TEST}"}},
        {"name": "other", "hidden": True, "cacheVariables": {"OTHER": {"type": "BOOL", "value": "ON"}},
         "environment": {"FROM_CONFIGURE": "configure", "BOTH": "configure"}},
        {"name": "child", "inherits": ["base", "other"], "toolchainFile": "${sourceDir}/tool chain.cmake",
         "cacheVariables": {"OVERRIDDEN": "child", "SPACED": "two words 'and' \"quotes\""}},
    ],
    "testPresets": [
        {"name": "tbase", "hidden": True, "output": {"outputOnFailure": True},
         "execution": {"noTestsAction": "error", "timeout": 60}},
        {"name": "child", "inherits": "tbase", "configurePreset": "child",
         "filter": {"exclude": {"label": "long"}}, "environment": {"BOTH": "test"}},
    ],
}

# Each variable as the shell sees it once scripts/test has eval'ed the output.
SHELL = """eval "$(python3 "$1" "$2" "$3")"
eval "set -- $configure"; for a in "$@"; do echo "configure: $a"; done
eval "set -- $tests"; for a in "$@"; do echo "test: $a"; done
echo "binary: $binary"
echo "environment: $FROM_CONFIGURE $BOTH"
"""


class PresetsReaderTest(unittest.TestCase):
    def read(self, path, preset):
        env = {**os.environ, "PRESETS_TEST": "from the environment"}
        out = subprocess.run(["sh", "-c", SHELL, "sh", READER, path, preset],
                             check=True, capture_output=True, text=True, env=env).stdout
        return out.splitlines()

    def test_inherits_macros_and_quoting_survive_the_shell(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "CMakePresets.json")
            with open(path, "w", encoding="utf-8") as f:
                json.dump(FIXTURE, f)
            lines = self.read(path, "child")
        # (The order of the -D settings is CMake's business, not ours.)
        self.assertEqual(sorted(lines), sorted([
            f"configure: -DCMAKE_TOOLCHAIN_FILE={folder}/tool chain.cmake",
            "configure: -DKEPT=base",
            "configure: -DOVERRIDDEN=child",
            "configure: -DFROM_ENV=from the environment",
            "configure: -DOTHER=ON",
            "configure: -DSPACED=two words 'and' \"quotes\"",
            "test: --output-on-failure",
            "test: --no-tests=error",
            "test: --timeout",
            "test: 60",
            "test: -LE",
            "test: long",
            f"binary: {folder}/out/child",
            "environment: configure test",
        ]))

    def test_every_preset_of_the_tree_resolves(self):
        with open(PRESETS, encoding="utf-8") as f:
            names = [p["name"] for p in json.load(f)["configurePresets"] if not p.get("hidden")]
        self.assertIn("release", names)
        for name in names:
            with self.subTest(preset=name):
                lines = self.read(PRESETS, name)
                self.assertIn("configure: -DTESSALOOM_TESTS=ON", lines)
                self.assertIn("test: --no-tests=error", lines)
                self.assertTrue(any(line.startswith("binary: ") and line.endswith("/build/" + name)
                                    for line in lines))

    def test_a_missing_preset_is_refused(self):
        result = subprocess.run([sys.executable, READER, PRESETS, "no-such-preset"],
                                capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("no preset no-such-preset", result.stderr)


if __name__ == "__main__":
    unittest.main()
