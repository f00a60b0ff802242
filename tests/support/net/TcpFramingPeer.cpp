#include "support/net/TcpFramingPeer.h"

#include <stdexcept>

namespace Testing {

namespace {

std::vector<std::string> Command(const std::string& mode, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"/usr/bin/python3", CORVEL_TEST_SUPPORT_DIR "/net/TcpFramingPeer.py", mode};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

}  // namespace

TcpFramingPeer::TcpFramingPeer(const std::string& mode, const std::vector<std::string>& args)
    : mProcess(Command(mode, args)) {
    const auto line = mProcess.ReadLine(std::chrono::seconds(10));
    if (!line) throw std::runtime_error("the framing peer did not start");
    mPort = std::stoi(*line);
}

}  // namespace Testing
