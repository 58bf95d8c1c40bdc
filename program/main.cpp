// The program's entry point. The command-line arguments go to the
// application object and nowhere else.

#include "zanstartup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    ZANStartUp startUp(application);
    return startUp.run();
}
