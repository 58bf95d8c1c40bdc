#!/usr/bin/env python3
"""Cross-codec check: python3 crosscheck.py --salt S in.json out.json, or --generate N --seed S."""

import os
import sys

# Run from the source tree by the tests: leave no bytecode beside the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from zanpeer.crosscheck import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
