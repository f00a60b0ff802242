#pragma once

#include <functional>
#include <string_view>

namespace Corvel {

// Each failed attempt of a launch step, with its reason, for whoever shows
// the launch to a person (the terminal, an update screen); the logs and the
// analytics events keep their own records. Main thread.
class LaunchFailures {
public:
    // `retrying`: the step tries again by itself.
    using Handler = std::function<void(std::string_view step, std::string_view reason, bool retrying)>;

    // A token for Remove; handlers run in the order they were added.
    static int Add(Handler handler);
    static void Remove(int token);
    static void Report(std::string_view step, std::string_view reason, bool retrying = true);
};

}  // namespace Corvel
