/*
 * Accepts loopback connections on one thread and gives each its own thread, which reads a single
 * request, records its target, picks the next scripted reply for its path and acts on it. The
 * scripts, counters, targets, thread list and stop flag are shared between those threads and the
 * test under mMutex. Stop sets the flag, wakes stalled handlers and the blocked accept, then joins
 * the accept thread before the connection threads.
 */
#include "support/http/RecordingHttpServer.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <thread>

namespace Framework::Testing {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

struct RecordingHttpServer::Impl {
    asio::io_context context;
    tcp::acceptor acceptor{context};
};

RecordingHttpServer::RecordingHttpServer() : mImpl(std::make_unique<Impl>()) {
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    mImpl->acceptor.open(endpoint.protocol());
    mImpl->acceptor.set_option(tcp::acceptor::reuse_address(true));
    mImpl->acceptor.bind(endpoint);
    mImpl->acceptor.listen();
    // Binding to port 0 lets the system choose, so the real port is known only now; it is stored
    // before the accept thread starts.
    mPort = mImpl->acceptor.local_endpoint().port();
    mAcceptor = std::thread([this] { Serve(); });
}

RecordingHttpServer::~RecordingHttpServer() { Stop(); }

std::string RecordingHttpServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(mPort) + std::string(path);
}

void RecordingHttpServer::Script(const std::string& path, std::vector<Reply> replies) {
    std::lock_guard lock(mMutex);
    mScripts[path] = std::move(replies);
    // Scripting a path again starts over at its first reply.
    mServed[path] = 0;
}

std::vector<std::string> RecordingHttpServer::Targets() const {
    std::lock_guard lock(mMutex);
    return mTargets;
}

RecordingHttpServer::Reply RecordingHttpServer::Next(const std::string& path) {
    std::lock_guard lock(mMutex);
    const auto it = mScripts.find(path);
    // An empty script counts as none; without this test, size() - 1 below would wrap around.
    if (it == mScripts.end() || it->second.empty()) return Reply{404, "not found", Reply::Kind::Answer};
    std::size_t& served = mServed[path];
    // With two replies, successive requests use indexes 0, 1, 1 and so on.
    const Reply reply = it->second[std::min(served, it->second.size() - 1)];
    ++served;
    return reply;
}

void RecordingHttpServer::Serve() {
    for (;;) {
        auto socket = std::make_shared<tcp::socket>(mImpl->context);
        boost::system::error_code error;
        mImpl->acceptor.accept(*socket, error);
        {
            // Tested before the error, so the connection Stop makes to wake the accept ends the
            // loop and never reaches a handler.
            std::lock_guard lock(mMutex);
            if (mStopping) return;
        }
        if (error) {
            if (error == asio::error::bad_descriptor) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        std::lock_guard lock(mMutex);
        // A thread per connection keeps a stalled reply from holding up other requests.
        mConnections.emplace_back([this, socket] { Handle(socket); });
    }
}

void RecordingHttpServer::Handle(std::shared_ptr<void> opaque) {
    auto socket = std::static_pointer_cast<tcp::socket>(opaque);
    boost::system::error_code error;
    boost::beast::flat_buffer buffer;
    http::request<http::string_body> request;
    http::read(*socket, buffer, request, error);
    if (error) return;
    const std::string target(request.target());
    {
        std::lock_guard lock(mMutex);
        mTargets.push_back(target);
    }
    // The target "/a?x=1" is recorded whole but looked up as "/a"; without a question mark, find
    // gives npos and substr keeps the entire target.
    const Reply reply = Next(target.substr(0, target.find('?')));
    if (reply.kind == Reply::Kind::Refuse) {
        socket->shutdown(tcp::socket::shutdown_both, error);
        socket->close(error);
        return;
    }
    if (reply.kind == Reply::Kind::Stall) {
        std::unique_lock lock(mMutex);
        // The wait releases mMutex, so other handlers go on meanwhile. It ends at Stop or after 30
        // seconds, and no response is sent either way.
        mStopped.wait_for(lock, std::chrono::seconds(30), [this] { return mStopping; });
        return;
    }
    http::response<http::string_body> response{static_cast<http::status>(reply.status), request.version()};
    response.set(http::field::content_type, "application/json");
    if (!reply.location.empty()) response.set(http::field::location, reply.location);
    response.keep_alive(false);
    response.body() = reply.body;
    // Derives Content-Length from the body, so it has to follow the body assignment.
    response.prepare_payload();
    http::write(*socket, response, error);
    socket->shutdown(tcp::socket::shutdown_both, error);
}

void RecordingHttpServer::Stop() {
    {
        std::lock_guard lock(mMutex);
        if (mStopping) return;
        // Changed under the mutex so that a stalling handler cannot test the flag, miss the
        // notification and then sleep on.
        mStopping = true;
    }
    mStopped.notify_all();
    // Wakes the blocking accept with a connection of our own.
    {
        boost::system::error_code error;
        tcp::socket wake(mImpl->context);
        wake.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(mPort)), error);
    }
    // The accept thread is what adds to mConnections, so once it has ended the list swapped out
    // below is complete.
    if (mAcceptor.joinable()) mAcceptor.join();
    boost::system::error_code error;
    mImpl->acceptor.close(error);
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(mMutex);
        connections.swap(mConnections);
    }
    // Joined without holding mMutex, because the handlers lock it themselves and would otherwise
    // deadlock with this thread.
    for (auto& connection : connections) connection.join();
}

}  // namespace Framework::Testing
