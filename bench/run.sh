#!/bin/sh
# The speed benchmark in one command; see bench/speed.py for what it prints.
# Options: --tarlo PATH, --tptp DIR, --scale F (work factor), --no-e, --only A,B.
exec python3 "$(dirname "$0")/speed.py" "$@"
