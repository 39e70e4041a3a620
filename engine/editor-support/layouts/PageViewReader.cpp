#include "editor-support/layouts/PageViewReader.h"

#include "base/ObjectFactory.h"
#include "editor-support/layouts/internal/LayoutSupport.h"

namespace kazestudio {

// The page view reads the layout's keys, unchanged.
KAZE_DEFINE_WIDGET_READER(PageViewReader)

} // namespace kazestudio
