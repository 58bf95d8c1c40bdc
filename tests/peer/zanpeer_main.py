#!/usr/bin/env python3
"""Scripted server peer: python3 zanpeer_main.py --script FILE [--salt S] [--record F] [--deadline S]."""

import os
import sys

# Run from the source tree by the tests: leave no bytecode beside the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from zanpeer.runner import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
