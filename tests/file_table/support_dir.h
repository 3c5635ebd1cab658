// Where the checkout keeps the image maker and the filler of hard cases.
#pragma once

extern const char kTestSupportDir[];
