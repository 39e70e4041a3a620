/*
 * Runs the frame clock for the platform's frame source: stopping only sets a flag, starting reads
 * the clock and hands the interval on, and each main-loop pass purges, skips or draws one frame.
 */
#include "director/DisplayLinkDirector.h"

#include "base/AutoreleasePool.h"
#include "platform/Application.h"

namespace kaze {

void DisplayLinkDirector::setAnimationInterval(double interval)
{
    _animationInterval = interval;
    // While stopped, the interval is only stored; the next startAnimation passes it on.
    if (!_invalid) {
        stopAnimation();
        startAnimation();
    }
}

void DisplayLinkDirector::stopAnimation()
{
    _invalid = true;
}

void DisplayLinkDirector::startAnimation()
{
    int64_t now = 0;
    if (readClock(now))
        _lastUpdate = now;
    _invalid = false;
    if (Application* application = Application::getInstance())
        application->setAnimationInterval(_animationInterval);
    _nextDeltaTimeZero = true;
}

void DisplayLinkDirector::mainLoop()
{
    if (_purgeDirectorInNextLoop) {
        _purgeDirectorInNextLoop = false;
        purgeDirector(); // destroys this object
        return;
    }
    if (_invalid)
        return;
    drawScene();
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}

} // namespace kaze
