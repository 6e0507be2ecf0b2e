// Brings the whole process back to its start-up state: every module's globals, from
// the front end down to the pools. Owns no globals of its own.
#pragma once

namespace tarlo {

// Every module's reset, the pools last: afterwards no pooled object of before is valid,
// and the flags and parameters are at their defaults.
void reset_all();

} // namespace tarlo
