#include "platform/net/IoContext.h"

#include <boost/asio/executor_work_guard.hpp>

#include <openssl/crypto.h>
#include <openssl/ssl.h>

#include <pthread.h>

#include <atomic>
#include <thread>

namespace Sockets {

namespace {

class IoThread {
public:
    IoThread() : mGuard(boost::asio::make_work_guard(mContext)) {
        // OpenSSL first: its clean-up at exit then runs after this thread
        // has been joined and has let go of its per-thread state.
        OPENSSL_init_ssl(0, nullptr);
        mThread = std::thread([this] {
            mId.store(std::this_thread::get_id());
            pthread_setname_np(pthread_self(), "corvel-io");
            // A handler that throws is a fault of ours; the thread keeps
            // serving the others.
            for (;;) {
                try {
                    mContext.run();
                    OPENSSL_thread_stop();
                    return;
                } catch (...) {
                }
            }
        });
    }
    ~IoThread() {
        mGuard.reset();
        mContext.stop();
        if (mThread.joinable()) mThread.join();
    }

    boost::asio::io_context mContext;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> mGuard;
    std::thread mThread;
    std::atomic<std::thread::id> mId{};
};

IoThread& Instance() {
    static IoThread instance;
    return instance;
}

}  // namespace

boost::asio::io_context& IoContext() { return Instance().mContext; }

bool OnIoThread() noexcept { return std::this_thread::get_id() == Instance().mId.load(); }

}  // namespace Sockets
