// The build's path in a unit of its own: the other units then compile alike in
// every checkout, and the compiler cache finds them from any of them.
#include "tests/indexer_posix/probe_path.h"

const char kBuildProbe[] = ZADE_BUILD_PROBE;
