#!/usr/bin/env bash
# The layering check on small trees: each case is a file placed in a tree whose docs
# state the order; the check must pass or fail as the case says, naming the fault.
set -u
here=$(cd "$(dirname "$0")" && pwd)
check=$here/../../tools/check_layers.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
order='`base`, `core`, `language`, `options`, `unify`, `index`, `clause`, `inference`, `simplify`, `formula`, `proof`, `strategy`, `search`, `front`'

# case NAME WANT(pass/fail) EXPECTED-TEXT-OR-EMPTY FILE INCLUDE-LINE [README-ORDER]
case_() {
    local root=$work/$1
    mkdir -p "$root/docs" "$root/src/$(dirname "$4")"
    printf '## Layout\n\n%s\n\n## Next\n' "${6:-$order}" >"$root/README.md"
    printf '## Layers\n\n%s\n' "$order" >"$root/docs/architecture.md"
    printf '%s\n' "$5" >"$root/src/$4"
    if python3 "$check" "$root" >"$root/out" 2>&1; then got=pass; else got=fail; fi
    if [ "$got" != "$2" ] || ! grep -qF -- "$3" "$root/out"; then
        echo "$1: $got, expected $2 with '$3':"; cat "$root/out"; status=1
    fi
}

case_ downward pass '0 upward include(s)' core/term.cpp '#include "base/stop.h"'
case_ same_folder pass '0 upward include(s)' search/loop.cpp '#include "search/process.h"'
case_ main_top pass '0 upward include(s)' main.cpp '#include "front/cli.h"'
case_ system_header pass '0 upward include(s)' base/stop.cpp '#include <cstdio>'
case_ upward fail 'src/core/share.cpp:1: includes clause/clause.h from a higher layer' \
    core/share.cpp '#include "clause/clause.h"'
case_ rule_to_search fail 'src/inference/resolve.cpp:1: includes search/process.h' \
    inference/resolve.cpp '  #  include "search/process.h"'
case_ unknown_folder fail 'folder extra is not in the layer table' extra/x.cpp '#include "base/stop.h"'
case_ readme_order fail "README.md: the 'Layout' section does not name the layers" \
    core/term.cpp '#include "base/stop.h"' '`core`, `base`'
exit $status
