/*
 * Launches a Python script as a child process and takes its port from the first line the child
 * prints, so construction blocks until that line arrives or ten seconds pass.
 */
#include "support/http/PythonHttpServer.h"

#include <chrono>
#include <stdexcept>

namespace Testing {

namespace {

std::vector<std::string> Command(std::vector<std::string> arguments) {
    std::vector<std::string> command{"/usr/bin/python3", CORVEL_TEST_SUPPORT_DIR "/http/HttpEchoServer.py"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

}  // namespace

PythonHttpServer::PythonHttpServer(std::vector<std::string> arguments) : mProcess(Command(std::move(arguments))) {
    const auto line = mProcess.ReadLine(std::chrono::seconds(10));
    if (!line) throw std::runtime_error("the Python HTTP server did not start");
    // A line of "8123" gives port 8123; std::stoi throws when the text does not begin with a
    // number.
    mPort = std::stoi(*line);
}

std::string PythonHttpServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(mPort) + std::string(path);
}

}  // namespace Testing
