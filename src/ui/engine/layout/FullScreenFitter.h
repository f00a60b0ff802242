#pragma once

#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/ParentChangeReceiver.h"
#include "platform/ui/layout/RectChangeReceiver.h"

namespace EngineFramework {

// The driver of the full-screen fitters: enabling, a new parent or a size
// change from outside arms two fits, run in the next two late updates; a fit
// also runs whenever the fitter sees the screen change, and a failed one is
// tried again every frame.
class FullScreenFitter : public Engine::Behaviour,
                         public Engine::IParentChangeReceiver,
                         public Engine::UI::IRectChangeReceiver {
public:
    bool InAdjusting() const noexcept { return _inAdjusting; }
    int ForcedFits() const noexcept { return _forceUpdate; }

protected:
    void OnEnable() override { _forceUpdate = 2; }
    void OnTransformParentChanged() override { _forceUpdate = 2; }
    // A fit's own changes do not arm it again.
    void OnRectTransformDimensionsChange() override {
        if (!_inAdjusting) _forceUpdate = 2;
    }
    void LateUpdate() override;

    // Whether the screen differs from the last fit.
    virtual bool Changed() const = 0;
    // False when the element cannot be fitted yet.
    virtual bool DoFit() = 0;

private:
    bool Fit();

    int _forceUpdate = 0;
    bool _inAdjusting = false;
};

}  // namespace EngineFramework
