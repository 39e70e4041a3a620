#pragma once

#include "director/Director.h"

namespace kaze {

// The Director driven by the platform's frame source: it starts and stops the frame clock and
// runs one frame per tick.
class DisplayLinkDirector : public Director
{
public:
    // Stores the interval and, while the clock runs, restarts it so the frame source takes the
    // new interval up.
    void setAnimationInterval(double interval) override;
    // Frames are skipped (nothing drawn, the pool not cleared) until startAnimation.
    void stopAnimation() override;
    // Restarts the clock: the frame source is set to the animation interval and the next time
    // step is forced to 0, so the first pass after a start skips its frame.
    void startAnimation() override;
    void mainLoop() override;

    bool isInvalid() const { return _invalid; }

private:
    friend class Director;
    DisplayLinkDirector() = default;
};

} // namespace kaze
