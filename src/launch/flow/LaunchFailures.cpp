/*
 * Keeps a process-wide list of handlers and calls them in turn for each reported failure. Add
 * gives out a token and Remove drops the entry with that token; an unknown token changes nothing.
 */
#include "launch/flow/LaunchFailures.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Corvel {

namespace {

struct Entry {
    int token;
    LaunchFailures::Handler handler;
};

std::vector<Entry>& Handlers() {
    // Created on first use, so Add works even during static initialisation.
    static std::vector<Entry> handlers;
    return handlers;
}

int gNextToken = 1;

}  // namespace

int LaunchFailures::Add(Handler handler) {
    const int token = gNextToken++;
    Handlers().push_back({token, std::move(handler)});
    return token;
}

void LaunchFailures::Remove(int token) {
    std::erase_if(Handlers(), [token](const Entry& entry) { return entry.token == token; });
}

void LaunchFailures::Report(std::string_view step, std::string_view reason, bool retrying) {
    // A handler may add or remove handlers: walk a copy, skipping those gone.
    const std::vector<Entry> snapshot = Handlers();
    // A handler added during this walk first runs at the next report.
    for (const Entry& entry : snapshot) {
        const auto& live = Handlers();
        if (std::none_of(live.begin(), live.end(), [&](const Entry& e) { return e.token == entry.token; })) continue;
        entry.handler(step, reason, retrying);
    }
}

}  // namespace Corvel
