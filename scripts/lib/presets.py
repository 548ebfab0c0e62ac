#!/usr/bin/env python3
"""A configure preset and its test preset of CMakePresets.json, as the
arguments that CMake before 3.21 (no presets) takes for the same build:
scripts/test reads the presets through this, so they stay the one place
that states them. Prints shell assignments for scripts/test to eval:
  configure  the arguments of `cmake -S . -B DIR ...`
  binary     the build folder
  tests      the arguments of ctest
and an `export NAME=VALUE` for each variable of the test's environment.
Follows "inherits" (a preset's own value wins) and expands ${sourceDir},
${presetName} and $env{NAME}.
Usage: presets.py PRESETS-FILE PRESET"""
import json
import os
import re
import shlex
import sys


def resolve(presets, name, seen=()):
    """A preset with what it inherits merged in, its own values first."""
    by_name = {preset["name"]: preset for preset in presets}
    if name not in by_name:
        raise SystemExit(f"presets.py: no preset {name}")
    if name in seen:
        raise SystemExit(f"presets.py: {name} inherits itself")
    preset = by_name[name]
    parents = preset.get("inherits", [])
    if isinstance(parents, str):
        parents = [parents]
    merged = {}
    for parent in reversed(parents):
        for key, value in resolve(presets, parent, seen + (name,)).items():
            if isinstance(value, dict):
                merged[key] = {**merged.get(key, {}), **value}
            else:
                merged[key] = value
    for key, value in preset.items():
        if isinstance(value, dict):
            merged[key] = {**merged.get(key, {}), **value}
        else:
            merged[key] = value
    return merged


def expand(text, source, name):
    text = text.replace("${sourceDir}", source).replace("${presetName}", name)
    return re.sub(r"\$env\{(\w+)\}", lambda m: os.environ.get(m.group(1), ""), text)


def main(path, name):
    with open(path, encoding="utf-8") as f:
        presets = json.load(f)
    source = os.path.dirname(os.path.abspath(path))
    configure = resolve(presets["configurePresets"], name)
    tests = [preset for preset in presets.get("testPresets", [])
             if preset.get("configurePreset") == name and not preset.get("hidden")]
    test = resolve(presets["testPresets"], tests[0]["name"]) if tests else {}

    binary = expand(configure.get("binaryDir", "${sourceDir}/build/${presetName}"), source, name)
    arguments = []
    if "toolchainFile" in configure:
        arguments.append("-DCMAKE_TOOLCHAIN_FILE=" + expand(configure["toolchainFile"], source, name))
    for key, value in configure.get("cacheVariables", {}).items():
        if isinstance(value, dict):
            value = value.get("value", "")
        if isinstance(value, bool):
            value = "ON" if value else "OFF"
        arguments.append(f"-D{key}={expand(value, source, name)}")

    ctest = []
    if test.get("output", {}).get("outputOnFailure"):
        ctest.append("--output-on-failure")
    execution = test.get("execution", {})
    if "noTestsAction" in execution:
        ctest.append("--no-tests=" + execution["noTestsAction"])
    if "timeout" in execution:
        ctest += ["--timeout", str(execution["timeout"])]
    excluded = test.get("filter", {}).get("exclude", {}).get("label")
    if excluded:
        ctest += ["-LE", excluded]

    print("configure=" + shlex.quote(shlex.join(arguments)))
    print("binary=" + shlex.quote(binary))
    print("tests=" + shlex.quote(shlex.join(ctest)))
    environment = {**configure.get("environment", {}), **test.get("environment", {})}
    for key, value in environment.items():
        print(f"export {key}={shlex.quote(expand(value, source, name))}")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
