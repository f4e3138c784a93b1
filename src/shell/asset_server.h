#pragma once
// The asset protocol: a loopback HTTP endpoint inside the process (libsoup 3) through which
// the web view's media player reads local files. Bound to 127.0.0.1 on a port the system
// picks; every URL carries a random per-run token. Main thread only.

#include <libsoup/soup.h>

#include <cstdint>
#include <string>
#include <vector>

#include "result.h"
#include "shell/gobject_ptr.h"

namespace velic::shell {

class AssetServer {
public:
    explicit AssetServer(std::vector<std::string> scope);
    AssetServer(const AssetServer&) = delete;
    AssetServer& operator=(const AssetServer&) = delete;

    // Starts listening; the result is the asset origin "http://127.0.0.1:<port>/<token>".
    Result<std::string> start();
    const std::string& origin() const { return m_origin; }

private:
    static void handle(SoupServer* server, SoupServerMessage* message, const char* path, GHashTable* query,
                       gpointer self);
    void serve(SoupServerMessage* message, const char* path);

    std::vector<std::string> m_scope;
    GObjectPtr<SoupServer> m_server;
    std::string m_token;
    std::uint16_t m_port = 0;
    std::string m_origin;
};

}  // namespace velic::shell
