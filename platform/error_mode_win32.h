// The process's error mode for drives: a drive without a medium fails a call
// quietly instead of asking the user with a system box.
#pragma once

// Sets the mode; it lasts for the process, so once is enough.
void QuietDriveErrors();
