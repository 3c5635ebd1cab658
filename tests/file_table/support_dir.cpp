// The checkout's path in a unit of its own: the suite's other units then
// compile alike in every checkout, and the compiler cache finds them from any.
#include "tests/file_table/support_dir.h"

const char kTestSupportDir[] = ZADE_TEST_SUPPORT_DIR;
