// The main of every test program: no error dialogs, so a fault ends the process instead of
// waiting for a click that never comes.
#include <windows.h>

#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
