#include <curl/curl.h>

#include <cstdlib>

#include "lib.h"

int main() {
    // The web process paints the page's layers on the processor unless the environment already
    // says how (WEBKIT_SKIA_ENABLE_CPU_RENDERING=0 paints them through OpenGL again). Painted
    // through OpenGL, the web process held about 50 MB more from the first frame on, and where
    // OpenGL itself runs on the processor (no graphics card, or a virtual display) scrolling the
    // review table drew its frames more slowly. Set before any thread exists, so the web process
    // inherits it.
    setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", 0);
    // libcurl's global state is set up once, before any thread exists.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    velic::run();
    return 0;
}
