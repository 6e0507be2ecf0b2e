# The parts of a transcript that vary from run to run: user, host, dates and times.
# Everything else is compared exactly.
s/^The process was started by .*$/The process was started by <user> on <host>, <date>/
s/^Process \([0-9]*\) finished .*$/Process \1 finished <date>/
s/^\(----- report at \) *[0-9.]* seconds ----- .*$/\1<t> seconds ----- <date>/
s/\(EMPTY CLAUSE\|UNIT CONFLICT\) at *[0-9.]* sec/\1 at <t> sec/
s/A report ([0-9.]* seconds)/A report (<t> seconds)/
/^----------- times (seconds) -----------$/,/^$/{
  s/^wall-clock time *[0-9]*/wall-clock time <t>/
  s/ *-\{0,1\}[0-9][0-9]*\.[0-9][0-9]/ <t>/g
  s/([0-9]* hr, [0-9]* min, [0-9]* sec)/(<hms>)/
}
# Memory in blocks follows the sizes this build gives its records, not the rules of
# the run; the line itself must be there.
s/^Kbytes malloced \{1,\}[0-9]\{1,\}$/Kbytes malloced <k>/
# The short memory report counts the records this build's code happens to take.
s/^\(context\|trail\|fpa_tree\|term\|link_node\) gets=[0-9]* frees=[0-9]* inuse=[0-9]*$/\1 gets=<n> frees=<n> inuse=<n>/
