// Raises the alerts named on its command line, as (caption, text) pairs, one
// after the other, and says on standard output when each call has returned:
// dialog_test.sh drives the dialogs from outside.
#include <cstdio>

#include "platform/Alert.h"

int main(int pArgc, char** pArgv)
{
    for (int i = 1; i + 1 < pArgc; i += 2) {
        platform::alert(pArgv[i + 1], pArgv[i]);
        std::printf("returned from %s\n", pArgv[i]);
        std::fflush(stdout);
    }
    return 0;
}
