#!/usr/bin/env python3
"""Runs the test peer from any working directory:
python3 tests/peer/peer.py --database NAME --db-path FILE --user NAME:PASSWORD ..."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from kelpeer.server import main  # noqa: E402

sys.exit(main())
