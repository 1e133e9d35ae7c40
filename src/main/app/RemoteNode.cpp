#include "RemoteNode.h"

QString gRemoteNode;
