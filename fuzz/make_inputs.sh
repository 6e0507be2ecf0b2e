#!/usr/bin/env bash
# Builds the fuzzers' seed corpora and dictionaries into DIR (default build-fuzz/inputs):
#   DIR/seeds  our transcript inputs and small converted TPTP problems
#   DIR/tarlo.dict  keywords, list names, flag and parameter names, built-in symbols
#   DIR/tptp-seeds  small TPTP problems as they are (for the TPTP front end)
#   DIR/tptp.dict  TPTP's keywords, roles and connectives
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=${1:-$root/build-fuzz/inputs}
problems=${TPTP_PROBLEMS:-$root/../../shared/problems/tptp}
[ -d "$problems" ] || problems=/work/shared/problems/tptp
mkdir -p "$out/seeds" "$out/tptp-seeds"

for f in "$root"/tests/transcripts/*/*.in "$root"/examples/*.in; do
    [ -f "$f" ] || continue
    cp "$f" "$out/seeds/transcript-$(basename "$(dirname "$f")")-$(basename "$f")"
done
# Converted TPTP problems of at most 4 KB (the fuzzers' input size), from problems
# without includes that are small themselves; one converter process for all.
if [ -f "$problems/MANIFEST.tsv" ]; then
    python3 - "$root/tools" "$problems" "$out/seeds" <<'PY'
import contextlib, io, os, sys
tools, problems, seeds = sys.argv[1:4]
sys.path.insert(0, tools)
import tptp2in as conv
for line in list(open(os.path.join(problems, "MANIFEST.tsv")))[1:]:
    cols = line.rstrip("\n").split("\t")
    path = os.path.join(problems, cols[0])
    if cols[7] != "ok" or os.path.getsize(path) > 12000 or "\ninclude(" in open(path).read():
        continue
    text = io.StringIO()
    # The automatic mode chooses inference rules, so that the search has work to do.
    sys.argv = ["tptp2in.py", path, "--root", problems, "--auto"]
    try:
        with contextlib.redirect_stdout(text):
            conv.main()
    except SystemExit:
        continue
    if os.path.getsize(path) <= 4096:
        name = "tptp-" + cols[0].replace("/", "-")
        with open(os.path.join(seeds, "..", "tptp-seeds", name), "w") as f:
            f.write(open(path).read())
    if len(text.getvalue()) <= 4096:
        with open(os.path.join(seeds, "tptp-" + cols[0].replace("/", "-") + ".in"), "w") as f:
            f.write(text.getvalue())
PY
fi

{
    echo '# Keywords, list names, commands'
    for w in set clear assign list formula_list weight_list end_of_list include op lex \
        lrpo_multiset_status lrpo_lr_status skolem special_unary float_format make_evaluable \
        usable sos demodulators passive hot hints axioms pick_given pick_and_purge purge_gen terms \
        split_atoms quillet_terms all exists xfx xfy yfx fx fy xf yf; do
        echo "kw_$w=\"$w\""
    done
    echo '# Flags and parameters'
    grep -o '{[A-Z_0-9]*, "[a-z_0-9]*"' "$root/src/base/options.cpp" | sed 's/.*"\(.*\)"/\1/' |
        sort -u | while read -r w; do echo "opt_$w=\"$w\""; done
    echo '# Built-in symbols'
    grep -oh '"\$[A-Za-z_]*"' "$root/src/core/symbols.cpp" "$root/src/simplify/eval.cpp" | sort -u |
        sed 's/"\$\(.*\)"/\1/' | while read -r w; do echo "sym_$w=\"\$$w\""; done
    echo '# Punctuation and operators'
    for w in '.' '(' ')' '|' '-' '->' '<->' '&' '=' '!=' '[' ']' '#' '%' "'" '\"' '\x0A' ','; do
        echo "\"$w\""
    done
} >"$out/tarlo.dict"
{
    for w in cnf fof include axiom hypothesis definition assumption lemma theorem corollary \
        conjecture negated_conjecture plain unknown '$true' '$false' "'" '%' '/*' '*/' '!' '?' \
        '~' '&' '|' '=>' '<=' '<=>' '<~>' '~|' '~&' '=' '!=' ':' '[' ']' '(' ')' ',' '.'; do
        echo "\"$w\""
    done
} >"$out/tptp.dict"
echo "$(ls "$out/tptp-seeds" | wc -l) TPTP seeds"
echo "$(ls "$out/seeds" | wc -l) seeds, $(grep -c '^[^#]' "$out/tarlo.dict") dictionary entries in $out"
