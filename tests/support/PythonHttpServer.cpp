/*
 * Runs a Python HTTP server as a child process and builds loopback addresses from the port it
 * prints as its first line.
 */
#include "support/PythonHttpServer.h"

#include <chrono>
#include <stdexcept>

namespace Testing {

PythonHttpServer::PythonHttpServer()
    : mProcess({"/usr/bin/python3", CORVEL_TEST_SUPPORT_DIR "/HttpEchoServer.py"}) {
    // Waiting for this line also means no Url is handed out before the server has reported its
    // port.
    const auto line = mProcess.ReadLine(std::chrono::seconds(10));
    if (!line) throw std::runtime_error("the Python HTTP server did not start");
    mPort = std::stoi(*line);
}

// The path is appended as it stands, so it brings its own leading slash.
std::string PythonHttpServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(mPort) + std::string(path);
}

}  // namespace Testing
