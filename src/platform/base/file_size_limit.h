#pragma once

namespace hoarvale::platform {

// Makes a write beyond the user's file-size limit ("ulimit -f") fail like a write to a full disk, with the error the
// program already reports and a temporary file it already removes, instead of ending the process without a word.
// Called once, first thing, by each program; nothing to do where the system has no such limit.
void TreatFileSizeLimitAsFullDisk();

}  // namespace hoarvale::platform
