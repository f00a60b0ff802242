/*
 * Builds the argument list for the Python framing peer, in the order interpreter, script, mode,
 * extra arguments, and leaves starting it to the ReportingPeer constructor.
 */
#include "support/net/TcpFramingPeer.h"

namespace Testing {

namespace {

std::vector<std::string> Command(const std::string& mode, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"/usr/bin/python3", CORVEL_TEST_SUPPORT_DIR "/net/TcpFramingPeer.py", mode};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

}  // namespace

TcpFramingPeer::TcpFramingPeer(const std::string& mode, const std::vector<std::string>& args)
    : ReportingPeer(Command(mode, args), "framing peer") {}

}  // namespace Testing
