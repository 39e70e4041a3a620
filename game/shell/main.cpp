#include "kaze.h"

#include <cstdio>

// Demo of the engine core: objects made during a "frame" are drained by the autorelease pool.
int main()
{
    using namespace kaze;
    struct Token : Ref {};
    for (int frame = 1; frame <= 3; ++frame) {
        for (int i = 0; i < frame; ++i)
            (new Token())->autorelease();
        AutoreleasePool* pool = AutoreleasePoolStack::getInstance()->getCurrentPool();
        std::printf("frame %d: %zu objects drained\n", frame, pool->size());
        pool->clear();
    }
    AutoreleasePoolStack::destroyInstance();
    return 0;
}
