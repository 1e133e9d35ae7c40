// TessraTest: the test tool for the control surface and its fader wings. It
// reads no option, no environment and no settings of its own.
#include "HwApi.h"
#include "MainWindow.h"
#include "TestProgram.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetUpTestProgram(app);
    int result = 0;
    {
        MainWindow window;
        window.show();
        result = app.exec();
        // However the loop ended, the device threads stop before the window
        // and the link's global objects go.
        gHwApi.Close();
    }
    return result;
}
