#pragma once

#include <memory>
#include <vector>

namespace Framework::Net {

// What every connect option shares: the time a connect may take, seconds.
class ConnectOptionBase {
public:
    virtual ~ConnectOptionBase() = default;

    float ConnectTimeout() const noexcept { return mConnectTimeout; }
    void SetConnectTimeout(float seconds) noexcept { mConnectTimeout = seconds; }

protected:
    ConnectOptionBase() = default;
    float mConnectTimeout = 30.0f;
};

using ConnectOptionList = std::vector<std::shared_ptr<ConnectOptionBase>>;

}  // namespace Framework::Net
