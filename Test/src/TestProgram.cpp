/*
 * Applies the application-wide settings. The compiled-in resources are registered first, because
 * the window icon is then loaded from a resource path.
 */
#include "TestProgram.h"

#include <QApplication>
#include <QIcon>

void SetUpTestProgram(QApplication& app)
{
    Q_INIT_RESOURCE(TessraTest);
    app.setWindowIcon(QIcon(QStringLiteral(":/main-icon")));
    app.setOrganizationName(QStringLiteral("ORV Lighting"));
    app.setStyleSheet(QStringLiteral("QWidget { font-size:10pt; } QWidget:disabled { color: #303030; } "
                                     "SimLedBtn:checked { background-color:green; }"));
}
