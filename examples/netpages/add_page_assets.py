#!/usr/bin/env python3
"""Puts beside a folder of net pages what the pages refer to and no program
writes: the style sheet style1.css and the icons under IMAGES/, drawn by
icons.py and written as 24-bit BMP files.

    python3 add_page_assets.py PAGES_FOLDER

Exit codes: 0 done, 1 a file cannot be written, 2 wrong command line.
"""

import signal

# Ctrl-C ends the script by the signal, as it ends any other program, and
# not by a KeyboardInterrupt with its traceback; ignored, it stays ignored.
if signal.getsignal(signal.SIGINT) is signal.default_int_handler:
    signal.signal(signal.SIGINT, signal.SIG_DFL)

import os  # noqa: E402
import shutil  # noqa: E402
import sys  # noqa: E402

sys.dont_write_bytecode = True  # leave no cache beside the sources
from bmp_canvas import Canvas  # noqa: E402
from icons import ICONS, width_of  # noqa: E402


def write_assets(folder):
    here = os.path.dirname(os.path.abspath(__file__))
    images = os.path.join(folder, "IMAGES")
    os.makedirs(images, exist_ok=True)
    shutil.copyfile(os.path.join(here, "style1.css"), os.path.join(folder, "style1.css"))
    for name, draw in ICONS.items():
        canvas = Canvas(width_of(name))
        draw(canvas)
        with open(os.path.join(images, name), "wb") as out:
            out.write(canvas.bmp())


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: add_page_assets.py PAGES_FOLDER\n")
        return 2
    try:
        write_assets(argv[1])
    except OSError as error:
        sys.stderr.write("add_page_assets.py: %s\n" % error)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
