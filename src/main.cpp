#include "lib.h"

int main() {
    velic::run();
    return 0;
}
