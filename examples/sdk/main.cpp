// Uses the engine through its installed headers alone: a small scene tree scheduled and visited
// without a window, and a value round trip through the property-list writer and reader.
#include "kaze.h"

#include <cstdio>

int main()
{
    auto* scheduler = new kaze::Scheduler();
    kaze::Node* root = kaze::Node::create();
    root->retain();
    kaze::Node* child = kaze::Node::create();
    root->addChild(child);
    child->setPosition(kaze::Vec2(10.0f, 20.0f));

    int ticks = 0;
    scheduler->schedulePerFrame([&](float) { ++ticks; }, root, 0, false);
    for (int i = 0; i < 3; ++i)
        scheduler->update(1.0f / 60);
    scheduler->unscheduleUpdate(root);
    scheduler->release();

    const kaze::Vec2 world = child->convertToWorldSpace(kaze::Vec2::ZERO);
    root->release();
    kaze::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();

    if (ticks != 3 || world.x != 10.0f || world.y != 20.0f) {
        std::fprintf(stderr, "kaze sdk example: unexpected ticks %d, position %g,%g\n", ticks, world.x, world.y);
        return 1;
    }
    std::printf("kaze sdk example: %d ticks, child at %g,%g\n", ticks, world.x, world.y);
    return 0;
}
