#pragma once

#include "editor-support/layouts/LayoutReader.h"

namespace kazestudio {

// The page view: the layout's keys, unchanged.
class PageViewReader : public LayoutReader
{
public:
    static PageViewReader* getInstance();
    static kaze::Ref* createInstance();

protected:
    PageViewReader() = default;
};

} // namespace kazestudio
