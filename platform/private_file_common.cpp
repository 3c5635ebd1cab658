// The placing steps go to whichever are in place.
#include <atomic>

#include "platform/private_file.h"

namespace {
std::atomic<const PlacingSteps*> CurrentSteps{nullptr};
}

void SetPlacingSteps(const PlacingSteps* steps) {
    CurrentSteps.store(steps);
}

const PlacingSteps& CurrentPlacingSteps() {
    const PlacingSteps* steps = CurrentSteps.load();
    return steps != nullptr ? *steps : PlatformPlacingSteps();
}
