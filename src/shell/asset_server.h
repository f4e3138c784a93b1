#pragma once
// The asset protocol: a loopback HTTP endpoint inside the process (libsoup 3) through which
// the web view's media player reads local files. Bound to 127.0.0.1 on a port the system
// picks; every URL carries a random per-run token. The server runs on its own thread with its
// own main context, so reading media never waits on the window's main loop (and the other way
// round); it needs nothing but the files, its token and its scope. start() and the destructor
// are called from one thread (the main thread).

#include <libsoup/soup.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "result.h"
#include "shell/gobject_ptr.h"

namespace velic::shell {

class AssetServer {
public:
    explicit AssetServer(std::vector<std::string> scope);
    AssetServer(const AssetServer&) = delete;
    AssetServer& operator=(const AssetServer&) = delete;
    ~AssetServer();

    // Starts listening; the result is the asset origin "http://127.0.0.1:<port>/<token>".
    Result<std::string> start();
    const std::string& origin() const { return m_origin; }

private:
    void run(std::promise<std::string>& ready);
    static void handle(SoupServer* server, SoupServerMessage* message, const char* path, GHashTable* query,
                       gpointer self);
    void serve(SoupServerMessage* message, const char* path);

    std::vector<std::string> m_scope;
    // Iterated by the server thread until m_stopping is set (and the context woken).
    GMainContext* m_context = nullptr;
    std::atomic<bool> m_stopping = false;
    std::thread m_thread;
    std::string m_token;
    std::uint16_t m_port = 0;
    std::string m_origin;
};

}  // namespace velic::shell
