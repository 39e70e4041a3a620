#pragma once

#include "audio/openal/KSOperationQueue.h"

namespace kaze {

// Creates the shared audio manager on an operation queue's thread.
class KSAsynchInitialiser : public KSOperation
{
public:
    void main() override;
};

} // namespace kaze
