#pragma once

namespace Lumenbay::Chat::Schema {

// Routes the protobuf library's own log lines into the project's log instead
// of stderr. Idempotent; the chat client calls it once at start.
void Initialize();

}  // namespace Lumenbay::Chat::Schema
