#pragma once

#include "support/ChildProcess.h"

#include <string>
#include <string_view>
#include <vector>

namespace Testing {

// The loopback HTTP peer of HttpEchoServer.py, run by /usr/bin/python3 on
// 127.0.0.1 and a port the system chose; stopped by the guard.
class PythonHttpServer {
public:
    // Raises std::runtime_error when it does not come up within a few
    // seconds.
    // `arguments` go to the script ("--root", a folder for /files/).
    explicit PythonHttpServer(std::vector<std::string> arguments = {});

    int Port() const noexcept { return mPort; }
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string Url(std::string_view path) const;

private:
    ChildProcess mProcess;
    int mPort = 0;
};

}  // namespace Testing
