"""What the Python examples share: their command line and the end of their frame loop, as
the C++ examples' (examples/example_loop.cpp).

    EXAMPLE [--passes N] [--save-frame FILE]

  --passes N          end after N passes of the frame loop, as Esc does
  --save-frame FILE   when the example ends, write the last picture shown to FILE (PNG)
"""

import argparse
import os
import sys

import cv2

# Milliseconds that each pass waits for a key: the kit's update() waits, so that the
# window's mouse events arrive and the buttons' '&' shortcuts can fire.
KEY_DELAY = 20
KEY_ESCAPE = 27


def positive(text):
    if not text.isdigit() or int(text) <= 0:
        raise argparse.ArgumentTypeError(f"--passes needs a positive whole number, not '{text}'")
    return int(text)


class Loop:
    """The frame loop's end, set from the command line."""

    def __init__(self, about, parser=None):
        parser = parser or argparse.ArgumentParser()
        parser.description = about
        parser.epilog = "Esc ends the example."
        parser.add_argument("--passes", type=positive, default=0, metavar="N",
                            help="end after N passes of the frame loop, as Esc does")
        parser.add_argument("--save-frame", default="", metavar="FILE",
                            help="when the example ends, write the last picture shown to FILE "
                                 "(PNG)")
        self.options = parser.parse_args()
        self.done = 0
        self.status = 0
        # Qt's window library ends the process at the first window when it finds no display.
        if not os.environ.get("DISPLAY") and not os.environ.get("QT_QPA_PLATFORM"):
            program = os.path.basename(sys.argv[0])
            sys.exit(f"{program}: no display: DISPLAY is not set. Run it on a virtual display, "
                     f"for instance: xvfb-run -a {program}")

    def next(self, shown, key):
        """Call once a pass with the picture shown and the key read. False when the example
        should end: Esc was read, or the passes asked for are done; `shown` is then written
        to the --save-frame file."""
        self.done += 1
        if key != KEY_ESCAPE and self.done != self.options.passes:
            return True
        if self.options.save_frame:
            try:
                written = cv2.imwrite(self.options.save_frame, shown)
            except cv2.error:
                written = False  # an extension without an image writer
            if not written:
                print(f"cannot write picture: {self.options.save_frame}", file=sys.stderr)
                self.status = 1
        return False
