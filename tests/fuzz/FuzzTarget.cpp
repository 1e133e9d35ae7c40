/*
 * Installs a process-wide Qt message handler that discards the text of every message.
 */
#include "FuzzTarget.h"

#include <QtGlobal>

namespace FuzzTarget
{
namespace
{
void Drop(QtMsgType, const QMessageLogContext&, const QString&)
{
}
}  // namespace

void Quiet()
{
    qInstallMessageHandler(&Drop);
}
}  // namespace FuzzTarget
