// Where the build names the probe that ends during a build as the program does.
#pragma once

extern const char kBuildProbe[];
