#!/bin/sh
# The speed benchmark in one command; see bench/speed.py for what it prints.
# Options: --tarlo PATH, --tptp DIR, --scale F (work factor), --repeat K, --no-e,
# --only A,B, --match-filters (each problem also with set(match_filters)).
exec python3 "$(dirname "$0")/speed.py" "$@"
