#include "ui/engine/layout/FullScreenFitter.h"

namespace EngineFramework {

bool FullScreenFitter::Fit() {
    if (_inAdjusting) return true;
    _inAdjusting = true;
    // Cleared however the fit ends; an exception passes on.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{_inAdjusting};
    return DoFit();
}

void FullScreenFitter::LateUpdate() {
    if (_forceUpdate <= 0 && !Changed()) return;
    if (Fit() && _forceUpdate > 0) --_forceUpdate;
}

}  // namespace EngineFramework
