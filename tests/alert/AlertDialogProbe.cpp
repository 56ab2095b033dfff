// Raises the alerts named on its command line, as (caption, text) pairs, one
// after the other, and says on standard output when each call has returned:
// dialog_test.sh drives the dialogs from outside.
#include <cstdio>

#include "platform/Alert.h"

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        platform::alert(argv[i + 1], argv[i]);
        std::printf("returned from %s\n", argv[i]);
        std::fflush(stdout);
    }
    return 0;
}
