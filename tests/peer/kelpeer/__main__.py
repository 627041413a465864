"""python3 -m kelpeer: run the test peer until SIGTERM."""

import sys

from .server import main

sys.exit(main())
