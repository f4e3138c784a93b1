#include <curl/curl.h>

#include "lib.h"

int main() {
    // libcurl's global state is set up once, before any thread exists.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    velic::run();
    return 0;
}
