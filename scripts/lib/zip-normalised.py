#!/usr/bin/env python3
"""Writes a zip of a folder's files that depends on nothing but their
names and contents: entries in sorted order, every time SOURCE_DATE_EPOCH
(1980-01-01 without it), permissions 0644 (0755 for .exe and .dll), no
owner, no extra fields. Usage: scripts/lib/zip-normalised.py FOLDER ZIP
The folder's own name is the top folder inside the zip."""
import os
import sys
import time
import zipfile


def main(folder, out):
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "315532800"))
    # The zip format's dates start in 1980.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    top = os.path.basename(os.path.normpath(folder))
    names = []
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in files:
            path = os.path.join(root, name)
            names.append(os.path.relpath(path, folder).replace(os.sep, "/"))
    tmp = out + ".tmp"
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for name in sorted(names):
            entry = zipfile.ZipInfo(f"{top}/{name}", date_time=stamp)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.create_system = 3  # Unix, so the permissions below count
            mode = 0o755 if name.endswith((".exe", ".dll")) else 0o644
            entry.external_attr = (0o100000 | mode) << 16
            with open(os.path.join(folder, name), "rb") as source:
                archive.writestr(entry, source.read(), compresslevel=9)
    os.replace(tmp, out)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
