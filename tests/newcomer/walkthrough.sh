#!/usr/bin/env bash
# The newcomer's walk-through (not run in CI): a clean clone of this checkout
# and a clean home folder, the README's set-up commands word for word under
# an Xvfb of its own, and a match between the two clients they start. See
# walkthrough.py. It binds the local site's fixed ports: run it as
#
#   flock /tmp/zan-site-ports.lock tests/newcomer/walkthrough.sh [--work DIR] [--keep]
set -euo pipefail
exec python3 "$(dirname "$0")/walkthrough.py" "$@"
