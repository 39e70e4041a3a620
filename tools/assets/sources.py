#!/usr/bin/python3
"""The fingerprint of the asset sources, kept beside the assets they were generated from.

  sources.py fingerprint                 prints the fingerprint of the sources as they are now
  sources.py build-if-changed [ARGS...]  runs build.py ARGS when the sources differ from the ones
                                         the committed assets were made from, else nothing

The build runs the second form on every build: a source edit regenerates the assets, and a
fresh clone, whose assets match their sources, regenerates nothing.
"""
import hashlib
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
RECORD = os.path.join(REPO, "assets", "sources.sha256")


def source_files():
    """Every file the generator reads: its own code and the lists under assets/src."""
    files = [os.path.join(HERE, name) for name in os.listdir(HERE)
             if name.endswith(".py") or name == "build"]
    src = os.path.join(REPO, "assets", "src")
    files += [os.path.join(src, name) for name in os.listdir(src)]
    return sorted(f for f in files if os.path.isfile(f))


def fingerprint():
    digest = hashlib.sha256()
    for path in source_files():
        digest.update(os.path.relpath(path, REPO).encode() + b"\0")
        with open(path, "rb") as fh:
            digest.update(hashlib.sha256(fh.read()).digest())
    return digest.hexdigest()


def recorded():
    try:
        with open(RECORD, encoding="ascii") as fh:
            return fh.read().strip()
    except OSError:
        return ""


def record(value):
    with open(RECORD, "w", encoding="ascii") as fh:
        fh.write(value + "\n")


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "fingerprint":
        print(fingerprint())
        return 0
    if len(sys.argv) >= 2 and sys.argv[1] == "build-if-changed":
        now = fingerprint()
        if now == recorded():
            return 0
        print("assets: the sources changed; regenerating")
        subprocess.run([sys.executable, os.path.join(HERE, "build.py")] + sys.argv[2:], check=True)
        record(now)
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
